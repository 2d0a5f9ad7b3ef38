/*
 * Answers what a state keyword looks like and is called, from one table of glyphs and one list of
 * translatable names. forState() ignores case and returns a style whose label then serves as the
 * key for the name and the theme colour. stateSymbol() and localizedStateName() compare exactly,
 * so they expect a keyword already in upper case, such as that label.
 */
#include "kit/GTDStateStyle.h"

#include "kit/Theme.h"
#include "base/L.h"

#include <array>

namespace {

struct Row {
    const char *state;
    const char *icon;
    const char *filledIcon;
    bool menuSymbol; // the filled glyph is the state's symbol in menus, chips and rows
};

constexpr std::array<Row, 9> styleTable = {{
    {"NEXT", "bolt.circle", "bolt.circle.fill", true},
    {"TODO", "circle", "circle.fill", false},
    {"CALL", "phone", "phone.fill", false},
    {"EMAIL", "envelope", "envelope.fill", false},
    {"WAITING", "clock", "clock.fill", true},
    {"SOMEDAY", "cloud", "cloud.fill", true},
    {"DONE", "checkmark.circle", "checkmark.circle.fill", true},
    {"CANCELLED", "xmark.circle", "xmark.circle.fill", false},
    {"PROJECT", "folder", "folder.fill", true},
}};

// CALL and EMAIL are not in this list, so they are shown as they are.
constexpr std::array<const char *, 7> namedStates = {
    "NEXT", "TODO", "WAITING", "SOMEDAY", "PROJECT", "DONE", "CANCELLED",
};

} // namespace

GTDStateStyle GTDStateStyle::forState(const QString &state)
{
    // A known state takes the upper-case form as its label, so "next" yields "NEXT"; an unknown
    // "foo" keeps its spelling.
    const QString upper = state.toUpper();
    for (const Row &row : styleTable) {
        if (upper == QLatin1String(row.state))
            return {QString::fromLatin1(row.icon), QString::fromLatin1(row.filledIcon), upper};
    }
    return {QStringLiteral("circle"), QStringLiteral("circle.fill"), state};
}

QString GTDStateStyle::stateSymbol(const QString &state, std::initializer_list<SymbolRow> overrides)
{
    // Looked at first, so a screen can replace the glyph of any state, even one the table leaves
    // as the plain circle.
    for (const SymbolRow &row : overrides) {
        if (state == row.state)
            return QString(row.symbol);
    }
    for (const Row &row : styleTable) {
        if (row.menuSymbol && state == QLatin1String(row.state))
            return QString::fromLatin1(row.filledIcon);
    }
    return QStringLiteral("circle");
}

QStringList GTDStateStyle::activeStates()
{
    return {QStringLiteral("NEXT"), QStringLiteral("TODO"), QStringLiteral("WAITING"), QStringLiteral("SOMEDAY"),
            QStringLiteral("DONE")};
}

QString GTDStateStyle::localizedStateName(const QString &state)
{
    for (const char *keyword : namedStates) {
        // The key is in lower case: "NEXT" is looked up as "state.next". Checking the list first
        // keeps free text from being used as a key.
        if (state == QLatin1String(keyword))
            return L::text(QStringLiteral("state.") + state.toLower());
    }
    return state;
}

QColor GTDStateStyle::color(const Theme &theme) const
{
    // Same table as the theme's own state colours.
    return theme.stateColor(label);
}
