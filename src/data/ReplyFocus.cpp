/*
 * A "focus" text of exactly "t" decides alone, even against a false flag; otherwise the flag
 * counts, and a missing one means false.
 */
#include "data/ReplyFocus.h"

#include "platform/ReplyReader.h"

bool ReplyFocus::isFocus(const QJsonObject &object)
{
    return isFocus(ReplyReader::optionalText(object, QStringLiteral("focus")),
                   ReplyReader::optionalBoolean(object, QStringLiteral("is_focus")));
}

bool ReplyFocus::isFocus(const std::optional<QString> &focus, std::optional<bool> isFocusFlag)
{
    if (focus == QLatin1String("t"))
        return true;
    return isFocusFlag.value_or(false);
}
