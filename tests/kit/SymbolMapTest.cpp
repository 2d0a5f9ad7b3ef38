/*
 * Checks that symbol names and icon font glyphs lead to drawings bundled with the program, and
 * that these drawings come out right. A name or glyph is first mapped or found, then drawn to a
 * pixmap and searched for visible pixels, so an entry whose drawing is blank fails too. The last
 * test compares icons from SymbolIcon with ones built straight from the SVG resources, pixel by
 * pixel.
 */
#include "kit/SymbolIcon.h"
#include "kit/SymbolIconEngine.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// True at the first pixel that is not fully transparent. An empty pixmap has no rows to walk, so
// it counts as blank.
bool hasInk(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
        }
    }
    return false;
}

// A name the kit starts to draw should be added to this list; names outside it are not checked
// here.
TEST(SymbolMap, EverySymbolTheKitDrawsIsBundled)
{
    // Whatever icon theme the desktop has (none on a bare system), these
    // draw from the SVGs that ship with Tarsel.
    const char *names[] = {"pencil", "folder.badge.plus", "checkmark.circle", "circle", "arrow.triangle.2.circlepath",
                           "folder", "star", "star.slash", "star.fill", "calendar.badge.clock", "calendar",
                           "sun.max", "sunrise", "calendar.badge.plus", "exclamationmark.circle",
                           "exclamationmark.triangle", "xmark.circle", "archivebox", "trash", "terminal",
                           "checkmark", "calendar.badge.exclamationmark", "plus", "arrow.right.circle", "bolt",
                           "cloud", "chevron.down", "chevron.right", "chevron.up", "bolt.circle", "bolt.circle.fill", "clock",
                           "tag", "tray", "bell", "envelope"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SymbolIcon::isBundled(QLatin1String(name)));
        EXPECT_TRUE(hasInk(SymbolIcon::pixmap(QLatin1String(name), Qt::red, 16)));
    }
}

TEST(SymbolMap, IconFontGlyphsMapToSymbols)
{
    // The code points lie above 0xFFFF, so they need char32_t; in a QString each one takes two
    // UTF-16 units.
    struct Case {
        char32_t point;
        const char *symbol;
    };
    const Case cases[] = {
        {0xF0026, "exclamationmark.triangle.fill"}, {0xF01F0, "tray"},   {0xF0054, "bolt.circle"},
        {0xF0CD0, "folder"},  {0xF051F, "clock"},    {0xF02D9, "cloud"},  {0xF0131, "circle"},
        {0xF0132, "checkmark.circle"}, {0xF0415, "plus"}, {0xF009C, "bell"}, {0xF02AB, "envelope"},
    };
    for (const Case &c : cases) {
        const QString glyph = QString::fromUcs4(&c.point, 1);
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(SymbolIcon::symbolForGlyph(glyph), QString::fromLatin1(c.symbol));
        // The glyph itself is passed, not its symbol name, so both calls must do the mapping on
        // their own.
        EXPECT_TRUE(SymbolIcon::isBundled(glyph));
        EXPECT_TRUE(hasInk(SymbolIcon::pixmap(glyph, Qt::blue, 16)));
    }
    const char32_t unknown = 0xF0999;
    EXPECT_EQ(SymbolIcon::symbolForGlyph(QString::fromUcs4(&unknown, 1)), std::nullopt);
    // A symbol name is not a glyph, even when it names a symbol, so the answer is nullopt rather
    // than the name.
    EXPECT_EQ(SymbolIcon::symbolForGlyph(QStringLiteral("star")), std::nullopt);
    EXPECT_EQ(SymbolIcon::freedesktopName(QStringLiteral("trash")), "user-trash-symbolic");
}

// A glyph's drawing is read once and kept; every size and colour drawn from
// it afterwards is the one its SVG file gives, the first time and later.
TEST(SymbolMap, KeptDrawingsDrawAsTheirFiles)
{
    for (const char *name : {"magnifyingglass", "xmark.circle.fill", "arrow.up.arrow.down", "list.bullet"}) {
        const QString symbol = QLatin1String(name);
        ASSERT_TRUE(SymbolIcon::isBundled(symbol)) << name;
        // The reference: an engine over the SVG file, without the lookup in SymbolIcon. The QIcon
        // takes ownership of the engine.
        const QIcon fromFile(new SymbolIconEngine(QIcon(QStringLiteral(":/kit/icons/") + symbol + QStringLiteral(".svg"))));
        // The second round asks for the same sizes after the others have been drawn, so a kept
        // drawing that was altered by use would show.
        for (int round = 0; round < 2; ++round) {
            for (const int size : {12, 14, 17, 48}) {
                SCOPED_TRACE(testing::Message() << name << " at " << size << ", round " << round);
                const QIcon kept = SymbolIcon::icon(symbol);
                ASSERT_FALSE(kept.isNull());
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                    const QImage expected = fromFile.pixmap(QSize(size, size), 1.0, mode).toImage();
                    const QImage drawn = kept.pixmap(QSize(size, size), 1.0, mode).toImage();
                    EXPECT_EQ(drawn.size(), expected.size());
                    // The match is exact: one pixel that differs by one step fails.
                    EXPECT_TRUE(drawn == expected);
                }
                EXPECT_EQ(kept.actualSize(QSize(size, size)), QSize(size, size));
                const QImage tinted = SymbolIcon::pixmap(symbol, Qt::red, size, 2.0).toImage();
                // The size is given in logical pixels, so ratio 2.0 doubles the image: 17 gives 34
                // by 34.
                EXPECT_EQ(tinted.size(), QSize(size * 2, size * 2));
                EXPECT_TRUE(hasInk(QPixmap::fromImage(tinted)));
            }
        }
    }
}

} // namespace
