/*
 * Checks an item's title and picks one message for the form; a missing title is reported before a
 * waiting task's missing name.
 */
#include "capture/GTDItemData.h"

#include "base/L.h"
#include "capture/CaptureText.h"

bool GTDItemData::isValid() const
{
    return CaptureText::hasTitle(title);
}

std::optional<QString> GTDItemData::validationMessage() const
{
    if (!isValid())
        return L::text(QStringLiteral("capture.titleRequired"));
    if (state == QLatin1String("WAITING") && waitingFor.isEmpty())
        return L::text(QStringLiteral("capture.waitingForRequired"));
    return std::nullopt;
}
