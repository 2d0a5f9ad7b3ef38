/*
 * Checks how hex text becomes a colour, then compares the colours of both themes, role by role,
 * with literal hex values. Since the expected values are built by the same parser, the parser's
 * own test comes first and uses plain numbers. The last tests map state names to colours in two
 * ways, through a theme and through a fixed set, which differ for some states.
 */
#include "kit/Color.h"
#include "kit/GTDState.h"
#include "kit/LightTheme.h"
#include "kit/NamedColor.h"
#include "kit/TokyoNightTheme.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One input and the channels expected from it, each from 0 to 255.
struct HexCase {
    const char *text;
    int r, g, b, a;
};

TEST(HexColor, ReadsComponentsOfEveryForm)
{
    // Six characters give an opaque colour and eight put alpha first, so "80ff0000" is red at
    // alpha 128 and "#ff000080" is opaque with blue 128. The length is checked before the digits
    // are scanned: "12zz56" passes as six characters, scanning stops after 12, and the value 0x12
    // lands in the lowest byte as blue 18. "0x123456" counts as eight characters, so its missing
    // top byte becomes alpha 0.
    const HexCase cases[] = {HexCase{"#1a1b26", 26, 27, 38, 255},
        HexCase{"#1A1B26", 26, 27, 38, 255},
        HexCase{"1a1b26", 26, 27, 38, 255},
        HexCase{"  #ff9500 \n", 255, 149, 0, 255},
                      // eight characters are alpha first
        HexCase{"80ff0000", 255, 0, 0, 128},
        HexCase{"#ff000080", 0, 0, 128, 255},
                      // other lengths are opaque black
        HexCase{"#fff", 0, 0, 0, 255},
        HexCase{"", 0, 0, 0, 255},
        HexCase{"#", 0, 0, 0, 255},
        HexCase{"#1234567", 0, 0, 0, 255},
                      // scanning stops at the first non-hex character
        HexCase{"12zz56", 0, 0, 18, 255},
        HexCase{"zz1234", 0, 0, 0, 255},
                      // a 0x prefix is skipped, but counts towards the length
        HexCase{"0x123456", 0x12, 0x34, 0x56, 0},
                      // characters inside the text stay; only the ends are trimmed
        HexCase{"#12 456", 0, 0, 18, 255}};
    for (const HexCase &c : cases) {
        const QColor color = Color::fromHex(QString::fromUtf8(c.text));
        EXPECT_EQ(color.red(), c.r) << '"' << c.text << '"';
        EXPECT_EQ(color.green(), c.g) << '"' << c.text << '"';
        EXPECT_EQ(color.blue(), c.b) << '"' << c.text << '"';
        EXPECT_EQ(color.alpha(), c.a) << '"' << c.text << '"';
    }
}

using Getter = std::function<QColor(const Theme &)>;

// One getter serves both themes: it is called through a Theme reference and must reach the colour
// of the theme behind it.
struct RoleCase {
    const char *role;
    Getter get;
    const char *tokyo;
    const char *light;
};

QColor hexAt(const char *hex, qreal opacity = 1.0)
{
    QColor c = Color::fromHex(QString::fromLatin1(hex));
    // Replaces whatever alpha the parser found, so the opacity argument alone decides it.
    c.setAlphaF(opacity);
    return c;
}

TEST(ThemeColors, EveryRoleOfBothThemes)
{
    // The table holds the roles that are opaque hex colours in both themes; the background and the
    // done colour are compared separately below.
    const std::vector<RoleCase> roles = {
        {"backgroundSecondary", &Theme::backgroundSecondary, "#16161e", "#f5f5f7"},
        {"backgroundTertiary", &Theme::backgroundTertiary, "#292e42", "#e8e8ed"},
        {"text", &Theme::text, "#c0caf5", "#1d1d1f"},
        {"textSecondary", &Theme::textSecondary, "#a9b1d6", "#5e5e62"},
        {"textTertiary", &Theme::textTertiary, "#7a82ad", "#636366"},
        {"accent", &Theme::accent, "#7aa2f7", "#006edb"},
        {"divider", &Theme::divider, "#292e42", "#d1d1d6"},
        {"gtdNext", &Theme::gtdNext, "#9ece6a", "#28a745"},
        {"gtdTodo", &Theme::gtdTodo, "#7aa2f7", "#007aff"},
        {"gtdWaiting", &Theme::gtdWaiting, "#ff9e64", "#ff9500"},
        {"gtdSomeday", &Theme::gtdSomeday, "#bb9af7", "#af52de"},
        {"gtdCancelled", &Theme::gtdCancelled, "#565f89", "#8e8e93"},
        {"gtdProject", &Theme::gtdProject, "#f7768e", "#ff2d55"},
        {"statusOverdue", &Theme::statusOverdue, "#f7768e", "#ff3b30"},
        {"statusDueToday", &Theme::statusDueToday, "#ff9e64", "#ff9500"},
        {"statusDueSoon", &Theme::statusDueSoon, "#e0af68", "#ffcc00"},
        {"statusFocus", &Theme::statusFocus, "#e0af68", "#ff9500"},
        {"statusSuccess", &Theme::statusSuccess, "#9ece6a", "#34c759"},
        {"statusError", &Theme::statusError, "#f7768e", "#ff3b30"},
        {"statusWarning", &Theme::statusWarning, "#ff9e64", "#ff9500"},
    };
    const TokyoNightTheme tokyo;
    const LightTheme light;
    for (const RoleCase &role : roles) {
        EXPECT_EQ(role.get(tokyo), hexAt(role.tokyo)) << "tokyo " << role.role;
        EXPECT_EQ(role.get(light), hexAt(role.light)) << "light " << role.role;
    }
    EXPECT_EQ(tokyo.background(), hexAt("#1a1b26"));
    EXPECT_EQ(light.background(), QColor(Qt::white));
    // Done is the colour of NEXT at 60 % opacity in either theme, so a change to that green has to
    // be made in both places.
    EXPECT_EQ(tokyo.gtdDone(), hexAt("#9ece6a", 0.6));
    EXPECT_EQ(light.gtdDone(), hexAt("#28a745", 0.6));

    EXPECT_EQ(tokyo.name(), QStringLiteral("Tokyo Night"));
    EXPECT_EQ(tokyo.id(), QStringLiteral("tokyo-night"));
    EXPECT_EQ(tokyo.colorScheme(), Theme::ColorScheme::Dark);
    EXPECT_EQ(light.name(), QStringLiteral("Light"));
    EXPECT_EQ(light.id(), QStringLiteral("light"));
    EXPECT_EQ(light.colorScheme(), Theme::ColorScheme::Light);
}

TEST(ThemeColors, StateColorIsCaseInsensitiveAndFallsBackToSecondaryText)
{
    const LightTheme theme;
    const std::vector<std::pair<const char *, QColor>> cases = {
        {"next", theme.gtdNext()},         {"NEXT", theme.gtdNext()},
        {"Email", theme.gtdTodo()},        {"call", theme.gtdTodo()},
        {"TODO", theme.gtdTodo()},         {"waiting", theme.gtdWaiting()},
        {"SOMEDAY", theme.gtdSomeday()},   {"done", theme.gtdDone()},
        {"Cancelled", theme.gtdCancelled()}, {"project", theme.gtdProject()},
        {" NEXT", theme.textSecondary()},  {"", theme.textSecondary()},
        {"FOO", theme.textSecondary()},
    };
    for (const auto &[state, expected] : cases)
        EXPECT_EQ(theme.stateColor(QString::fromLatin1(state)), expected) << '"' << state << '"';
}

TEST(ThemeColors, FixedStateColorsIgnoreTheTheme)
{
    QColor fadedGreen = NamedColor::green();
    fadedGreen.setAlphaF(0.6);
    const std::vector<std::pair<const char *, QColor>> cases = {
        {"next", NamedColor::green()},      {"TODO", NamedColor::blue()},
        {"waiting", NamedColor::orange()},  {"SOMEDAY", NamedColor::purple()},
        {"done", fadedGreen},               {"project", NamedColor::pink()},
        {"cancelled", NamedColor::secondary()}, {"CALL", NamedColor::secondary()},
        {"EMAIL", NamedColor::secondary()}, {"", NamedColor::secondary()},
    };
    for (const auto &[state, expected] : cases)
        EXPECT_EQ(GTDState::gtdColor(QString::fromLatin1(state)), expected) << state;

    // Reading a raw value is strict about case, although the colour lookup above is not: "waiting"
    // has a colour but yields no state.
    EXPECT_EQ(GTDState::fromRawValue(QStringLiteral("WAITING")), GTDState::WAITING);
    EXPECT_FALSE(GTDState::fromRawValue(QStringLiteral("waiting")).has_value());
}

} // namespace
