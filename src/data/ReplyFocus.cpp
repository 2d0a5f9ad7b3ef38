#include "data/ReplyFocus.h"

#include "platform/ReplyReader.h"

bool ReplyFocus::isFocus(const QJsonObject &object)
{
    if (ReplyReader::text(object, QStringLiteral("focus")) == QLatin1String("t"))
        return true;
    return ReplyReader::boolean(object, QStringLiteral("is_focus"), false);
}
