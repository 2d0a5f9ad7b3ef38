#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The horizon of focus a project serves, kept as its raw value (the GTD
// horizon level) in the project's HORIZON property: none 0, goals 3,
// vision 4, purpose 5.
enum class GTDHorizon { none = 0, goals = 3, vision = 4, purpose = 5 };

class GTDHorizons
{
public:
    static QList<GTDHorizon> allCases();
    static int rawValue(GTDHorizon horizon);
    // 0, 3, 4 and 5 only; any other number gives none.
    static std::optional<GTDHorizon> fromRawValue(int rawValue);
    // "H3", "H4", "H5"; empty for none.
    static QString shortLabel(GTDHorizon horizon);
    // The chip's text: the short label, or "None".
    static QString chipLabel(GTDHorizon horizon);
    static QString symbol(GTDHorizon horizon);
    static QColor color(GTDHorizon horizon);
    static QString helpText(GTDHorizon horizon);
};
