/*
 * Maps a horizon to its stored number and to what the interface shows for it: label, symbol,
 * colour and help text. The functions hold no state, and fromRawValue() is the checked way back
 * from a stored number.
 */
#include "capture/GTDHorizon.h"

#include "base/L.h"
#include "kit/NamedColor.h"

QList<GTDHorizon> GTDHorizons::allCases()
{
    return {GTDHorizon::none, GTDHorizon::goals, GTDHorizon::vision, GTDHorizon::purpose};
}

int GTDHorizons::rawValue(GTDHorizon horizon)
{
    return static_cast<int>(horizon);
}

std::optional<GTDHorizon> GTDHorizons::fromRawValue(int rawValue)
{
    for (GTDHorizon horizon : allCases()) {
        // The numbers have a gap, so each known case is compared instead of casting: 4 gives
        // vision, while 1 matches nothing and ends in nullopt.
        if (static_cast<int>(horizon) == rawValue)
            return horizon;
    }
    return std::nullopt;
}

QString GTDHorizons::shortLabel(GTDHorizon horizon)
{
    // The digit is the raw value, so goals (3) reads "H3"; changing the enum's numbers changes the
    // labels too.
    return horizon == GTDHorizon::none ? QString() : QStringLiteral("H%1").arg(rawValue(horizon));
}

QString GTDHorizons::chipLabel(GTDHorizon horizon)
{
    return horizon == GTDHorizon::none ? L::Common::none() : shortLabel(horizon);
}

QString GTDHorizons::symbol(GTDHorizon horizon)
{
    switch (horizon) {
    case GTDHorizon::none: return QStringLiteral("circle.dashed");
    case GTDHorizon::goals: return QStringLiteral("flag.fill");
    case GTDHorizon::vision: return QStringLiteral("eye.fill");
    case GTDHorizon::purpose: return QStringLiteral("star.circle.fill");
    }
    // Reached only by a value outside the four enumerators, such as an unchecked cast; it then
    // looks like none.
    return QStringLiteral("circle.dashed");
}

QColor GTDHorizons::color(GTDHorizon horizon)
{
    switch (horizon) {
    case GTDHorizon::none: return NamedColor::secondary();
    case GTDHorizon::goals: return NamedColor::blue();
    case GTDHorizon::vision: return NamedColor::purple();
    case GTDHorizon::purpose: return NamedColor::orange();
    }
    return NamedColor::secondary();
}

QString GTDHorizons::helpText(GTDHorizon horizon)
{
    switch (horizon) {
    case GTDHorizon::none: return L::text(QStringLiteral("capture.horizon.none"));
    case GTDHorizon::goals: return L::text(QStringLiteral("capture.horizon.goals"));
    case GTDHorizon::vision: return L::text(QStringLiteral("capture.horizon.vision"));
    case GTDHorizon::purpose: return L::text(QStringLiteral("capture.horizon.purpose"));
    }
    return QString();
}
