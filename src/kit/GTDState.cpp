/*
 * Converts between state keywords and enum values through one table, and picks a fixed colour for
 * a state text.
 */
#include "kit/GTDState.h"

#include "kit/NamedColor.h"

#include <array>

namespace {

// Must keep the order of the Value enum: the position in this array is the enum value in both
// directions.
constexpr std::array<const char16_t *, 7> rawValues = {
    u"NEXT", u"TODO", u"WAITING", u"SOMEDAY", u"DONE", u"CANCELLED", u"PROJECT",
};

} // namespace

std::optional<GTDState::Value> GTDState::fromRawValue(const QString &text)
{
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (text == QStringView(rawValues[i]))
            return Value(i);
    }
    return std::nullopt;
}

QString GTDState::rawValue(Value state)
{
    return QString::fromUtf16(rawValues.at(std::size_t(state)));
}

QColor GTDState::gtdColor(const QString &state)
{
    // Upper-casing lets "done" match, which the exact lookup alone would refuse.
    const std::optional<Value> value = fromRawValue(state.toUpper());
    if (!value)
        return NamedColor::secondary();
    switch (*value) {
    case NEXT:
        return NamedColor::green();
    case TODO:
        return NamedColor::blue();
    case WAITING:
        return NamedColor::orange();
    case SOMEDAY:
        return NamedColor::purple();
    case DONE: {
        QColor c = NamedColor::green();
        // Shares its green with NEXT and is told apart by 60 % opacity.
        c.setAlphaF(0.6);
        return c;
    }
    case PROJECT:
        return NamedColor::pink();
    case CANCELLED:
        return NamedColor::secondary();
    }
    // Reached only by a value outside the enum, as the switch covers all its names.
    return NamedColor::secondary();
}
