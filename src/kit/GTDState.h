#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The seven GTD states with their org keywords, and a fixed colour per state
// that does not depend on the theme (used by the tasks screen).
class GTDState
{
public:
    enum Value { NEXT, TODO, WAITING, SOMEDAY, DONE, CANCELLED, PROJECT };

    // Exact, case-sensitive match of the keyword; nothing for any other text.
    static std::optional<Value> fromRawValue(const QString &text);
    static QString rawValue(Value state);

    // The fixed colour of a state text (upper-cased first). CALL, EMAIL and
    // texts that name no state get the secondary colour.
    static QColor gtdColor(const QString &state);
};
