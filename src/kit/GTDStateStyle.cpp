#include "kit/GTDStateStyle.h"

#include "kit/Theme.h"
#include "base/L.h"

#include <array>

namespace {

struct Row {
    const char *state;
    const char *icon;
    const char *filledIcon;
};

constexpr std::array<Row, 9> styleTable = {{
    {"NEXT", "bolt.circle", "bolt.circle.fill"},
    {"TODO", "circle", "circle.fill"},
    {"CALL", "phone", "phone.fill"},
    {"EMAIL", "envelope", "envelope.fill"},
    {"WAITING", "clock", "clock.fill"},
    {"SOMEDAY", "cloud", "cloud.fill"},
    {"DONE", "checkmark.circle", "checkmark.circle.fill"},
    {"CANCELLED", "xmark.circle", "xmark.circle.fill"},
    {"PROJECT", "folder", "folder.fill"},
}};

constexpr std::array<const char *, 7> namedStates = {
    "NEXT", "TODO", "WAITING", "SOMEDAY", "PROJECT", "DONE", "CANCELLED",
};

} // namespace

GTDStateStyle GTDStateStyle::forState(const QString &state)
{
    const QString upper = state.toUpper();
    for (const Row &row : styleTable) {
        if (upper == QLatin1String(row.state))
            return {QString::fromLatin1(row.icon), QString::fromLatin1(row.filledIcon), upper};
    }
    return {QStringLiteral("circle"), QStringLiteral("circle.fill"), state};
}

QStringList GTDStateStyle::activeStates()
{
    return {QStringLiteral("NEXT"), QStringLiteral("TODO"), QStringLiteral("WAITING"), QStringLiteral("SOMEDAY"),
            QStringLiteral("DONE")};
}

QString GTDStateStyle::localizedStateName(const QString &state)
{
    for (const char *keyword : namedStates) {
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
