#include "capture/GTDItemData.h"

#include "capture/CaptureText.h"

bool GTDItemData::isValid() const
{
    return CaptureText::hasTitle(title);
}

std::optional<QString> GTDItemData::validationMessage() const
{
    if (!isValid())
        return QStringLiteral("Title is required");
    if (state == QLatin1String("WAITING") && waitingFor.isEmpty())
        return QStringLiteral("Specify who/what you're waiting for");
    return std::nullopt;
}
