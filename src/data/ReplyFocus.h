#pragma once

#include <QJsonObject>

// The focus flag of a task or project object: the text "t" under "focus",
// otherwise the "is_focus" boolean.
class ReplyFocus
{
public:
    static bool isFocus(const QJsonObject &object);
};
