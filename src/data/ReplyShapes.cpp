/*
 * Stops at the first member that is not an object; an empty array passes.
 */
#include "data/ReplyShapes.h"

bool ReplyShapes::isListOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    for (const QJsonValue &member : list) {
        if (!member.isObject())
            return false;
    }
    return true;
}
