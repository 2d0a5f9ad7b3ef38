/*
 * Draws the kit's small themed widgets into images and looks for the expected colour among the
 * pixels, next to direct checks of their texts, sizes and shapes. The two helpers at the top work
 * as a pair: one paints a widget on transparent ground, the other searches the result. Tests on
 * the fixture reset the stored defaults around themselves, and those that change the theme put the
 * widget into a view tied to a manager. Widgets created outside such a view are expected in the
 * Tokyo Night colours.
 */
#include "base/DateText.h"
#include "kit/Contrast.h"
#include "kit/ThemedCalendar.h"
#include "kit/DeadlineBadge.h"
#include "kit/EffortBadge.h"
#include "kit/FocusStar.h"
#include "kit/GTDRoundedCorner.h"
#include "kit/GTDStateBadge.h"
#include "kit/GTDStateIcon.h"
#include "kit/GTDStateStyle.h"
#include "kit/LightTheme.h"
#include "kit/LocationBadge.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/TokyoNightTheme.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QImage>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <QCalendarWidget>
#include <QTextCharFormat>
#include <gtest/gtest.h>

namespace {

// The widget drawn on a transparent image, without any window background.
QImage rendered(QWidget &widget)
{
    // Nothing lays the widget out here, so it takes its own preferred size. An empty size hint
    // gives a null image, in which no colour can be found.
    widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, leftover bytes could pass for
    // something drawn.
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background, so untouched pixels stay
    // transparent and the opacity of a badge's fill can be read off the image.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Whether some pixel of the image has the colour's hue (alpha ignored).
bool containsColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Alpha above 200 is required, so a faint tint cannot satisfy the search: a fill at a
            // fifth of full opacity has alpha 51 and is passed over, while glyphs and text count.
            // Each channel may be off by at most 2, which absorbs premultiplied rounding; for 128,
            // the values 126 to 130 match.
            if (pixel.alpha() > 200 && qAbs(pixel.red() - colour.red()) < 3 && qAbs(pixel.green() - colour.green()) < 3
                && qAbs(pixel.blue() - colour.blue()) < 3)
                return true;
        }
    }
    return false;
}

TEST(SymbolIconTest, EveryStateGlyphIsDrawnInTheAskedColour)
{
    QStringList names = {QStringLiteral("star"), QStringLiteral("star.fill"),
                         QStringLiteral("exclamationmark.triangle.fill")};
    // Nine states add two glyphs each to the three fixed names, which makes 21 entries. States
    // that share a glyph merely have it checked again.
    for (const char *state : {"NEXT", "TODO", "CALL", "EMAIL", "WAITING", "SOMEDAY", "DONE", "CANCELLED", "PROJECT"}) {
        const GTDStateStyle style = GTDStateStyle::forState(QString::fromLatin1(state));
        names << style.icon << style.filledIcon;
    }
    const QColor colour(0x12, 0x80, 0xf0);
    for (const QString &name : names) {
        EXPECT_TRUE(SymbolIcon::isBundled(name)) << name.toStdString();
        const QPixmap pixmap = SymbolIcon::pixmap(name, colour, 24);
        // A null pixmap has no pixels to search, so the test stops here instead of going on to a
        // misleading colour failure.
        ASSERT_FALSE(pixmap.isNull()) << name.toStdString();
        EXPECT_TRUE(containsColour(pixmap.toImage(), colour)) << name.toStdString();
    }
    // An unknown name must give a null pixmap, not a placeholder, so callers can test for it.
    EXPECT_TRUE(SymbolIcon::pixmap(QStringLiteral("no.such.glyph"), colour, 24).isNull());
}

class ThemedBadgeTest : public ::testing::Test
{
protected:
    // The temporary home is a member, so it exists before this reset and is still there during the
    // one in TearDown. No test starts with settings left by another.
    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override { Defaults::resetForTesting(); }
    TempHome home;
};

TEST_F(ThemedBadgeTest, StateBadgeShowsTheKeywordInTheStateColourAndFollowsTheTheme)
{
    // Declared before the view, which is given a pointer to it: locals are destroyed in reverse
    // order, so the manager outlives the view.
    ThemeManager manager;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *badge = new GTDStateBadge(QStringLiteral("call"));
    // Adding the badge to the layout makes it a child of content, and so part of the tree the view
    // themes.
    layout->addWidget(badge);
    ThemeAwareView view(content, &manager);

    EXPECT_EQ(badge->text(), QStringLiteral("CALL"));
    EXPECT_EQ(badge->color(), TokyoNightTheme().gtdTodo());
    QImage image = rendered(*badge);
    // The fill is the state colour at a fifth of its opacity.
    const QColor edge = image.pixelColor(1, image.height() / 2);
    // A fifth of 255 is 51. The pixel at x = 1 and half height lies in the padding left of the
    // text, clear of the corners, so only the fill is measured.
    EXPECT_NEAR(edge.alpha(), 51, 2);
    EXPECT_TRUE(containsColour(image, TokyoNightTheme().gtdTodo()));

    // No events are processed between this call and the checks below, so the badge has to take the
    // new theme within the call itself.
    manager.setTheme(manager.theme(QStringLiteral("light")));
    EXPECT_EQ(badge->color(), LightTheme().gtdTodo());
    // On the light theme the blue is darkened until it reads on its tint.
    QColor tint = LightTheme().gtdTodo();
    // Contrast has to be judged against what the eye sees, so the tint is flattened over the
    // theme's background before the text colour is derived from it.
    tint.setAlphaF(0.2);
    const QColor text = Contrast::readable(LightTheme().gtdTodo(), Contrast::over(tint, LightTheme().background()));
    // Guards the next check: were the readable colour equal to the raw one, finding it in the
    // image would not show that any darkening took place.
    EXPECT_NE(text, LightTheme().gtdTodo());
    EXPECT_TRUE(containsColour(rendered(*badge), text));
}

TEST_F(ThemedBadgeTest, StateIconPicksTheOutlinedOrFilledGlyph)
{
    GTDStateIcon outlined(QStringLiteral("waiting"), false, 16);
    GTDStateIcon filled(QStringLiteral("waiting"), true, 16);
    EXPECT_EQ(outlined.symbolName(), QStringLiteral("clock"));
    EXPECT_EQ(filled.symbolName(), QStringLiteral("clock.fill"));
    EXPECT_EQ(filled.color(), TokyoNightTheme().gtdWaiting());
    EXPECT_TRUE(containsColour(rendered(filled), TokyoNightTheme().gtdWaiting()));
}

TEST(GTDStateBadgeTest, SizesGrowFromCompactToLarge)
{
    const auto compact = GTDStateBadge::metrics(GTDStateBadge::BadgeSize::Compact);
    const auto normal = GTDStateBadge::metrics(GTDStateBadge::BadgeSize::Normal);
    const auto large = GTDStateBadge::metrics(GTDStateBadge::BadgeSize::Large);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. Comparing whole tuples shows all three numbers of a size when one is wrong.
    EXPECT_EQ((std::tuple{compact.fontSize, compact.horizontalPadding, compact.verticalPadding}), (std::tuple{8.0, 3.0, 1.0}));
    EXPECT_EQ((std::tuple{normal.fontSize, normal.horizontalPadding, normal.verticalPadding}), (std::tuple{9.0, 5.0, 2.0}));
    EXPECT_EQ((std::tuple{large.fontSize, large.horizontalPadding, large.verticalPadding}), (std::tuple{11.0, 8.0, 4.0}));

    // Both badges carry the same text, so a difference in their size hints can only come from the
    // size class.
    GTDStateBadge small(QStringLiteral("NEXT"), GTDStateBadge::BadgeSize::Compact);
    GTDStateBadge big(QStringLiteral("NEXT"), GTDStateBadge::BadgeSize::Large);
    EXPECT_LT(small.sizeHint().width(), big.sizeHint().width());
    EXPECT_LT(small.sizeHint().height(), big.sizeHint().height());
}

TEST(FocusStarTest, WithoutActionItShowsOnlyTheFocusMark)
{
    FocusStar off(false);
    EXPECT_TRUE(off.isEmpty());
    // A star that is off and cannot be clicked asks for no room at all, so it leaves no gap in a
    // row.
    EXPECT_EQ(off.sizeHint(), QSize(0, 0));

    FocusStar on(true, 12);
    EXPECT_FALSE(on.isEmpty());
    EXPECT_EQ(on.symbolName(), QStringLiteral("star.fill"));
    EXPECT_EQ(on.color(), TokyoNightTheme().statusFocus());
    EXPECT_TRUE(containsColour(rendered(on), TokyoNightTheme().statusFocus()));
}

TEST(FocusStarTest, WithAnActionTheOutlinedStarIsAButton)
{
    int clicks = 0;
    // With an action, even a star that is off must be drawn, or there would be nothing to click.
    FocusStar star(false, 12, [&] { ++clicks; });
    EXPECT_FALSE(star.isEmpty());
    EXPECT_EQ(star.symbolName(), QStringLiteral("star"));
    QColor grey = NamedColor::secondary();
    grey.setAlphaF(0.5);
    EXPECT_EQ(star.color(), grey);
    // The click below names no position and so lands in the widget's centre, which needs a real
    // size first.
    star.resize(star.sizeHint());
    star.show();
    QTest::mouseClick(&star, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(DeadlineBadgeTest, TextAndColourByDay)
{
    // Noon leaves room on both sides within one day: 60 seconds earlier is 11:59 and 3600 later is
    // 13:00, both still March 10. Passing the moment in keeps the results independent of the
    // clock.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    const TokyoNightTheme theme;
    struct Case {
        QDateTime date;
        QString text;
        bool warning;
        QColor colour;
    };
    // A time already past today still reads "Today" but warns and takes the overdue colour, so
    // text and colour follow different rules. The year appears only when it differs from the
    // current one: 400 days on is 365 to March 10, 2027, then 35 more to April 14.
    const Case cases[] = {
        {now.addSecs(-60), QStringLiteral("Today"), true, theme.statusOverdue()},
        {now.addSecs(3600), QStringLiteral("Today"), false, theme.statusDueToday()},
        {now.addDays(1), QStringLiteral("Tomorrow"), false, theme.statusDueSoon()},
        // Other days in the pages' one short form of a date.
        {now.addDays(-1), QStringLiteral("Mar 9"), true, theme.statusOverdue()},
        {now.addDays(3), QStringLiteral("Mar 13"), false, NamedColor::secondary()},
        {now.addDays(400), QStringLiteral("Apr 14, 2027"), false, NamedColor::secondary()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DeadlineBadge::text(c.date, false, now), c.text) << c.date.toString().toStdString();
        EXPECT_EQ(DeadlineBadge::showsWarning(c.date, now), c.warning) << c.date.toString().toStdString();
        EXPECT_EQ(DeadlineBadge::color(theme, c.date, now), c.colour) << c.date.toString().toStdString();
    }
    const QDateTime later = now.addDays(3);
    // The expected time is built with the kit's own locale, so the check holds whether that locale
    // writes 12 or 24 hours.
    EXPECT_EQ(DeadlineBadge::text(later, true, now),
              QStringLiteral("Mar 13 ") + DateText::locale().toString(later.time(), QLocale::ShortFormat));
}

TEST(EffortBadgeTest, ShowsHoursAndMinutesOrTheTextAsWritten)
{
    // Only hours and minutes made of two numbers are rewritten, and a part that is zero is
    // dropped. An empty part in front is ignored, so ":1:30" reads as 1:30, while three numbers or
    // a stray letter leave the text as written. The very long hour count does not fit a 32-bit
    // integer and also comes back untouched.
    const std::pair<const char *, const char *> cases[] = {
        {"1:30", "1h 30m"}, {"0:45", "45m"},   {"2:00", "2h"},   {"0:05", "5m"},
        {"0:59", "59m"},    {"1:00", "1h"},    {"15", "15"},     {"abc", "abc"},
        {"1:3x", "1:3x"},   {"1:2:3", "1:2:3"}, {":1:30", "1h 30m"}, {"", ""},
        {"999999999999999999:0", "999999999999999999:0"},
    };
    for (const auto &[effort, shown] : cases)
        EXPECT_EQ(EffortBadge::displayText(QString::fromLatin1(effort)), QString::fromLatin1(shown)) << effort;

    EffortBadge badge(QStringLiteral("1:30"));
    EXPECT_TRUE(containsColour(rendered(badge), TokyoNightTheme().accent()));
}

TEST(LocationBadgeTest, DrawsInItsOwnColour)
{
    LocationBadge badge(QStringLiteral("folder"), QStringLiteral("Garden"), QColor(0x20, 0xa0, 0x40));
    EXPECT_GT(badge.sizeHint().width(), badge.sizeHint().height());
    EXPECT_TRUE(containsColour(rendered(badge), QColor(0x20, 0xa0, 0x40)));
}

TEST(GTDRoundedCornerTest, RoundsOnlyTheChosenCorners)
{
    const QRectF rect(0, 0, 100, 50);
    const QPainterPath top = GTDRoundedCorner::path(
        rect, 8, GTDUIRectCornerFlag::TopLeft | GTDUIRectCornerFlag::TopRight);
    // With radius 8 the corner's arc is centred on (8, 8). The point (0.5, 0.5) is about 10.6 away
    // from it and so cut off, while (8, 1) is 7 away and stays inside. The bottom corners keep
    // their full square.
    EXPECT_FALSE(top.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(top.contains(QPointF(99.5, 0.5)));
    EXPECT_TRUE(top.contains(QPointF(0.5, 49.5)));
    EXPECT_TRUE(top.contains(QPointF(99.5, 49.5)));
    EXPECT_TRUE(top.contains(QPointF(8, 1)));

    const QPainterPath all = GTDRoundedCorner::path(rect, 8, GTDRoundedCorner::allCorners());
    for (const QPointF corner : {QPointF(0.5, 0.5), QPointF(99.5, 0.5), QPointF(0.5, 49.5), QPointF(99.5, 49.5)})
        EXPECT_FALSE(all.contains(corner));
    EXPECT_TRUE(all.contains(QPointF(50, 25)));

    // Without flags the path must be the plain rectangle, corner points included.
    const QPainterPath none = GTDRoundedCorner::path(rect, 8, {});
    EXPECT_EQ(none.boundingRect(), rect);
    EXPECT_TRUE(none.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(none.contains(QPointF(99.5, 49.5)));
}

// The scheduling popover's calendar is dressed in the window's theme: every
// day, weekends included, in the theme's text colour, the chosen day in the
// accent, and it follows a theme change.
TEST_F(ThemedBadgeTest, CalendarFollowsTheTheme)
{
    ThemeManager manager;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *calendar = new QCalendarWidget;
    layout->addWidget(calendar);
    ThemeAwareView view(content, &manager);
    // Applied once, before the loop changes the theme, so later colours can only come from the
    // calendar following the manager.
    ThemedCalendar::apply(calendar);
    for (const char *id : {"tokyo-night", "light"}) {
        manager.setTheme(manager.theme(QString::fromLatin1(id)));
        // Lets posted events run before the formats are read, since the restyling may arrive
        // through the event loop.
        QCoreApplication::processEvents();
        const Theme &theme = *manager.theme(QString::fromLatin1(id));
        // QCalendarWidget paints weekends red by default, so Saturday and Sunday show whether that
        // was overridden.
        for (Qt::DayOfWeek day : {Qt::Monday, Qt::Saturday, Qt::Sunday})
            EXPECT_EQ(calendar->weekdayTextFormat(day).foreground().color(), theme.text()) << id << " day " << day;
        EXPECT_TRUE(calendar->styleSheet().contains(theme.accent().name())) << id;
        EXPECT_TRUE(calendar->styleSheet().contains(QStringLiteral("menu-indicator"))) << id;
    }
}

} // namespace
