/*
 * Checks how the keyword of a task state becomes an icon, a label, a colour and a translated name.
 * Two lookups with different rules are covered: forState ignores case and gives the full style,
 * while stateSymbol takes exact keywords and lets the caller replace single rows. The name test
 * swaps the active string table, which is state shared by the whole process, and puts an empty one
 * in place before it ends its checks.
 */
#include "kit/GTDStateStyle.h"
#include "kit/LightTheme.h"
#include "kit/TokyoNightTheme.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"

#include <gtest/gtest.h>

namespace {

// The colour is a pointer to a Theme accessor, not a fixed value, so a single row can be checked
// against each theme and a changed palette does not break the table.
struct StyleCase {
    const char *state;
    const char *icon;
    const char *filledIcon;
    const char *label;
    QColor (Theme::*color)() const;
};

TEST(GTDStateStyleTest, TableOfStates)
{
    // Case is ignored on the way in and the label comes out in upper case: "Email" gives "EMAIL".
    // An unknown state such as "Foo" keeps its own spelling.
    const StyleCase cases[] = {
        {"NEXT", "bolt.circle", "bolt.circle.fill", "NEXT", &Theme::gtdNext},
        {"next", "bolt.circle", "bolt.circle.fill", "NEXT", &Theme::gtdNext},
        {"todo", "circle", "circle.fill", "TODO", &Theme::gtdTodo},
        {"CALL", "phone", "phone.fill", "CALL", &Theme::gtdTodo},
        {"Email", "envelope", "envelope.fill", "EMAIL", &Theme::gtdTodo},
        {"WAITING", "clock", "clock.fill", "WAITING", &Theme::gtdWaiting},
        {"someday", "cloud", "cloud.fill", "SOMEDAY", &Theme::gtdSomeday},
        {"DONE", "checkmark.circle", "checkmark.circle.fill", "DONE", &Theme::gtdDone},
        {"CANCELLED", "xmark.circle", "xmark.circle.fill", "CANCELLED", &Theme::gtdCancelled},
        {"project", "folder", "folder.fill", "PROJECT", &Theme::gtdProject},
        // unknown states keep their own text and the secondary text colour
        {"Foo", "circle", "circle.fill", "Foo", &Theme::textSecondary},
        {"", "circle", "circle.fill", "", &Theme::textSecondary},
    };
    const TokyoNightTheme tokyo;
    const LightTheme light;
    for (const StyleCase &c : cases) {
        const GTDStateStyle style = GTDStateStyle::forState(QString::fromLatin1(c.state));
        EXPECT_EQ(style.icon, QLatin1String(c.icon)) << c.state;
        EXPECT_EQ(style.filledIcon, QLatin1String(c.filledIcon)) << c.state;
        EXPECT_EQ(style.label, QLatin1String(c.label)) << c.state;
        // Calls the accessor named in the row on this theme and compares it with the colour the
        // style picks.
        EXPECT_EQ(style.color(tokyo), (tokyo.*c.color)()) << c.state;
        EXPECT_EQ(style.color(light), (light.*c.color)()) << c.state;
    }
}

// One table of state symbols for menus, chips and rows: exact keywords, the
// filled glyph where a state has a symbol of its own, a circle elsewhere; a
// screen's own rows take the place of the table's and leave the rest.
TEST(GTDStateStyleTest, StateSymbolsAreOneTableAScreenMayOverrideRowsOf)
{
    // The symbols differ from the icons of forState: CANCELLED is a plain circle here, not
    // "xmark.circle", and lower-case "next" counts as unknown.
    const struct
    {
        const char *state;
        const char *symbol;
        const char *overridden; // with NEXT as "bolt.fill" and DONE as "circle"
    } cases[] = {
        {"NEXT", "bolt.circle.fill", "bolt.fill"},
        {"TODO", "circle", "circle"},
        {"CALL", "circle", "circle"},
        {"EMAIL", "circle", "circle"},
        {"WAITING", "clock.fill", "clock.fill"},
        {"SOMEDAY", "cloud.fill", "cloud.fill"},
        {"DONE", "checkmark.circle.fill", "circle"},
        {"CANCELLED", "circle", "circle"},
        {"PROJECT", "folder.fill", "folder.fill"},
        {"next", "circle", "circle"},
        {"Foo", "circle", "circle"},
        {"", "circle", "circle"},
    };
    for (const auto &c : cases) {
        const QString state = QString::fromLatin1(c.state);
        EXPECT_EQ(GTDStateStyle::stateSymbol(state), QLatin1String(c.symbol)) << c.state;
        // Only NEXT and DONE are replaced. WAITING still gives "clock.fill" from the shared table,
        // and "next" does not match the NEXT row.
        EXPECT_EQ(GTDStateStyle::stateSymbol(state, {{QLatin1StringView("NEXT"), QLatin1StringView("bolt.fill")},
                                                     {QLatin1StringView("DONE"), QLatin1StringView("circle")}}),
                  QLatin1String(c.overridden))
            << c.state;
    }
}

TEST(GTDStateStyleTest, ActiveStatesOfferNeitherProjectNorCancelled)
{
    // The lists are compared in order, so moving a state fails as well as adding one.
    EXPECT_EQ(GTDStateStyle::activeStates(),
              QStringList({"NEXT", "TODO", "WAITING", "SOMEDAY", "DONE"}));
}

TEST(GTDStateStyleTest, LocalizedNamesAreCaseSensitiveLookups)
{
    // Holds two keys only, so the lines below can tell a translated state from one that falls
    // back.
    LanguageManager::setActiveTable(StringTable({{QStringLiteral("state.next"), QStringLiteral("NÆSTE")},
                                                 {QStringLiteral("state.call"), QStringLiteral("RING")}}));
    EXPECT_EQ(GTDStateStyle::localizedStateName(QStringLiteral("NEXT")), QStringLiteral("NÆSTE"));
    // A table without the key gives the English default, the keyword itself.
    EXPECT_EQ(GTDStateStyle::localizedStateName(QStringLiteral("CANCELLED")), QStringLiteral("CANCELLED"));
    EXPECT_EQ(GTDStateStyle::localizedStateName(QStringLiteral("next")), QStringLiteral("next"));
    // The table does have "state.call", yet CALL comes back as it is: this state is not looked up.
    EXPECT_EQ(GTDStateStyle::localizedStateName(QStringLiteral("CALL")), QStringLiteral("CALL"));
    EXPECT_EQ(GTDStateStyle::localizedStateName(QStringLiteral("")), QStringLiteral(""));
    // The active table outlives the test. The empty one removes "NÆSTE" and makes each keyword
    // fall back to itself.
    LanguageManager::setActiveTable(StringTable(QHash<QString, QString>()));
    for (const char *state : {"NEXT", "TODO", "WAITING", "SOMEDAY", "PROJECT", "DONE", "CANCELLED"})
        EXPECT_EQ(GTDStateStyle::localizedStateName(QString::fromLatin1(state)), QString::fromLatin1(state));
}

} // namespace
