#pragma once

#include <QJsonArray>
#include <QJsonValue>

// Shape checks of decoded replies.
class ReplyShapes
{
public:
    // A list whose every member is an object.
    static bool isListOfObjects(const QJsonValue &value);
};
