/*
 * Measures whether text and controls stand out from what lies behind them, in both themes. The
 * formula is first pinned to known ratios, then used to judge a list of foreground and background
 * pairs gathered from the palette, the theme roles and the named colours. Translucent colours are
 * flattened over the theme's background before they serve as a surface, because a ratio means
 * something only for the colour finally seen. The scroll bar is judged from the pixels of a drawn
 * one.
 */
#include "kit/Contrast.h"
#include "kit/LightTheme.h"
#include "kit/NamedColor.h"
#include "kit/ThemePalette.h"
#include "kit/ThemeStyle.h"
#include "kit/TokyoNightTheme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <functional>
#include <memory>

namespace {

// Builds fresh themes behind the base type, so a loop over them treats both alike; a theme added
// here is covered by each test that uses the list.
std::vector<std::unique_ptr<Theme>> bothThemes()
{
    std::vector<std::unique_ptr<Theme>> themes;
    themes.push_back(std::make_unique<LightTheme>());
    themes.push_back(std::make_unique<TokyoNightTheme>());
    return themes;
}

// A foreground with the surface it lies on and the lowest ratio allowed between them; the name
// only serves the failure message.
struct Pair {
    const char *name;
    QColor foreground;
    QColor background;
    double minimum;
};

std::string describe(const Theme &theme, const Pair &pair)
{
    // The colours are written with their alpha, since a translucent colour fails for other reasons
    // than an opaque one.
    return (theme.id() + QStringLiteral(": ") + QLatin1String(pair.name) + QStringLiteral(" ")
            + pair.foreground.name(QColor::HexArgb) + QStringLiteral(" on ")
            + pair.background.name(QColor::HexArgb))
        .toStdString();
}

TEST(Contrast, RatioMatchesTheWcagFigures)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance: black and white give
    // 1.05 / 0.05 = 21, equal colours give 1. The order of the arguments does not matter, as black
    // in front still gives 21 and not its inverse.
    EXPECT_NEAR(Contrast::ratio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(Contrast::ratio(Qt::white, Qt::white), 1.0, 0.01);
    // Figures the WCAG examples and common tools give.
    EXPECT_NEAR(Contrast::ratio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(Contrast::ratio(Qt::white, QColor(0xff, 0xcc, 0x00)), 1.51, 0.01);
    EXPECT_NEAR(Contrast::ratio(Qt::white, QColor(0xff, 0x95, 0x00)), 2.20, 0.01);
    // A translucent fill is measured where it lies.
    EXPECT_NEAR(Contrast::ratio(Qt::black, QColor(0, 0, 0, 0), Qt::white), 21.0, 0.01);
}

TEST(Contrast, EveryTextColourPairOfTheKitReadsInBothThemes)
{
    for (const auto &theme : bothThemes()) {
        const QPalette palette = ThemePalette::build(*theme);
        // Reads the active group only; disabled and inactive colours are not judged here.
        auto role = [&](QPalette::ColorRole r) { return palette.color(QPalette::Active, r); };
        std::vector<Pair> pairs{
            {"window text", role(QPalette::WindowText), role(QPalette::Window), Contrast::bodyText},
            {"text on base", role(QPalette::Text), role(QPalette::Base), Contrast::bodyText},
            {"text on alternate base", role(QPalette::Text), role(QPalette::AlternateBase), Contrast::bodyText},
            {"button text", role(QPalette::ButtonText), role(QPalette::Button), Contrast::bodyText},
            {"selected text", role(QPalette::HighlightedText), role(QPalette::Highlight), Contrast::bodyText},
            {"tooltip", role(QPalette::ToolTipText), role(QPalette::ToolTipBase), Contrast::bodyText},
            {"placeholder", role(QPalette::PlaceholderText), role(QPalette::Base), Contrast::bodyText},
            {"link", role(QPalette::Link), role(QPalette::Base), Contrast::bodyText},
            {"text on tertiary", theme->text(), theme->backgroundTertiary(), Contrast::bodyText},
        };
        for (const QColor &surface : {theme->background(), theme->backgroundSecondary()}) {
            pairs.push_back({"primary text", theme->text(), surface, Contrast::bodyText});
            pairs.push_back({"secondary text", theme->textSecondary(), surface, Contrast::bodyText});
            pairs.push_back({"tertiary text", theme->textTertiary(), surface, Contrast::bodyText});
        }
        // Badges and filled buttons: bold text on every fill the screens use.
        const QColor fills[] = {theme->accent(),         theme->gtdNext(),        theme->gtdTodo(),
                                theme->gtdWaiting(),     theme->gtdSomeday(),     theme->gtdDone(),
                                theme->gtdCancelled(),   theme->gtdProject(),     theme->statusOverdue(),
                                theme->statusDueToday(), theme->statusDueSoon(),  theme->statusFocus(),
                                theme->statusSuccess(),  theme->statusError(),    theme->statusWarning(),
                                NamedColor::green(),     NamedColor::blue(),      NamedColor::orange(),
                                NamedColor::purple(),    NamedColor::red(),       NamedColor::yellow(),
                                NamedColor::pink()};
        for (const QColor &fill : fills) {
            // The done colour is translucent, so each fill is flattened first; the text colour is
            // then chosen for the shade actually seen.
            const QColor opaqueFill = Contrast::over(fill, theme->background());
            pairs.push_back({"badge text", Contrast::textOn(opaqueFill), opaqueFill, Contrast::largeText});
            // Coloured text (state names, dates, counts) on the surfaces and
            // on its own 20 % tint, as the state badges draw it.
            QColor tint = fill;
            // Scales the fill's own opacity instead of replacing it: an opaque fill gives a tint
            // of 0.2, the done colour at 0.6 gives 0.12.
            tint.setAlphaF(fill.alphaF() * 0.2);
            const QColor tinted = Contrast::over(tint, theme->background());
            for (const QColor &surface : {theme->background(), theme->backgroundSecondary(), tinted})
                pairs.push_back({"coloured text", Contrast::readable(fill, surface), surface, Contrast::bodyText});
        }
        // The pairs are checked only after all are gathered, and with EXPECT, so one run reports
        // every pair that falls short.
        for (const Pair &pair : pairs)
            EXPECT_GE(Contrast::ratio(pair.foreground, pair.background, theme->background()), pair.minimum)
                << describe(*theme, pair);
    }
}

TEST(Contrast, BadgeTextFollowsTheFillsLuminance)
{
    // White would reach a ratio of only 1.51 on this yellow and 2.20 on the orange below, so both
    // need the dark text.
    EXPECT_EQ(Contrast::textOn(QColor(0xff, 0xcc, 0x00)), Contrast::darkText()); // yellow
    EXPECT_EQ(Contrast::textOn(QColor(0xff, 0x95, 0x00)), Contrast::darkText()); // orange
    EXPECT_EQ(Contrast::textOn(QColor(0x1a, 0x1b, 0x26)), Contrast::lightText());
    EXPECT_EQ(Contrast::textOn(QColor(0x6e, 0x2c, 0x9e)), Contrast::lightText());
    // On the palette's mid-tone fills the text reaches body text too; on
    // the system blue, where neither near-black nor white does, it is black.
    for (const QColor &fill : {QColor(0x00, 0x7a, 0xff), QColor(0x30, 0xb0, 0xc7), QColor(0xff, 0x3b, 0x30)})
        EXPECT_GE(Contrast::ratio(Contrast::textOn(fill), fill), Contrast::bodyText) << fill.name().toStdString();
    // A colour that already reads is kept as it is.
    EXPECT_EQ(Contrast::readable(QColor(0x1d, 0x1d, 0x1f), Qt::white), QColor(0x1d, 0x1d, 0x1f));
}

} // namespace

// A scroll bar's handle stands out from its groove in both themes, darker
// than the groove on a light window and lighter on a dark one, as a handle
// is read everywhere else; the colours are read off a drawn bar.
TEST(Contrast, AScrollBarsHandleStandsOutFromItsGroove)
{
    for (const auto &theme : bothThemes()) {
        SCOPED_TRACE(theme->id().toStdString());
        // Declared before the bar because setStyle() does not take ownership; the style has to
        // outlive the widget using it.
        ThemeStyle style;
        QScrollBar bar(Qt::Vertical);
        bar.setStyle(&style);
        bar.setPalette(ThemePalette::build(*theme));
        bar.setRange(0, 100);
        // By Qt's usual proportion the handle takes 40 / (100 + 40), some 29 %, of the track. With
        // the value at 0 it sits at the top and leaves groove below it to sample.
        bar.setPageStep(40);
        bar.setValue(0);
        bar.resize(bar.sizeHint().width(), 300);
        const QImage image = bar.grab().toImage();
        QStyleOptionSlider option;
        // The option is filled by hand and must repeat the range, page step and value set on the
        // bar; otherwise the rectangles would not match the drawn image.
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 100;
        option.pageStep = 40;
        option.sliderPosition = option.sliderValue = 0;
        option.rect = bar.rect();
        const QRect handle = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const QRect groove = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, &bar);
        // The centre of an empty rectangle would sample an unrelated pixel, so the test stops
        // here.
        ASSERT_FALSE(handle.isEmpty());
        ASSERT_FALSE(groove.isEmpty());
        const QColor handleColor = image.pixelColor(handle.center());
        const QColor grooveColor = image.pixelColor(groove.center());
        const bool dark = theme->colorScheme() == Theme::ColorScheme::Dark;
        // Compares two truths: on a dark theme the handle must be lighter than the groove, on a
        // light one it must not be. The ratio below then rules out a difference too faint to
        // notice.
        EXPECT_EQ(handleColor.lightnessF() > grooveColor.lightnessF(), dark)
            << handleColor.name().toStdString() << " on " << grooveColor.name().toStdString();
        EXPECT_GE(Contrast::ratio(handleColor, grooveColor), 1.8)
            << handleColor.name().toStdString() << " on " << grooveColor.name().toStdString();
    }
}
