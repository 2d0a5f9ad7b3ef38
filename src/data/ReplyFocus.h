#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The focus flag of a task or project object: the text "t" under "focus",
// otherwise the "is_focus" boolean.
class ReplyFocus
{
public:
    static bool isFocus(const QJsonObject &object);
    // The same rule on the two members as read.
    static bool isFocus(const std::optional<QString> &focus, std::optional<bool> isFocusFlag);
};
