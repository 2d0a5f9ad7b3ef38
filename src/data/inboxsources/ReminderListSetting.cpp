#include "data/inboxsources/ReminderListSetting.h"

#include "data/HalvornClient.h"

#include <QJsonArray>
#include <QJsonObject>

#include <mutex>

ReminderListSetting::Change ReminderListSetting::setEnabled(const QString &list, bool enabled)
{
    static std::mutex oneAtATime;
    const std::lock_guard guard(oneAtATime);
    Change change;
    const auto data = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"),
                                           QJsonObject{{QStringLiteral("section"), QStringLiteral("integrations")}});
    if (!data || !data->isObject())
        return change;
    const QJsonArray stored = data->toObject()
                                  .value(QStringLiteral("reminders"))
                                  .toObject()
                                  .value(QStringLiteral("enabled_lists"))
                                  .toArray();
    for (const QJsonValue &name : stored)
        change.lists << name.toString();
    if (enabled && !change.lists.contains(list))
        change.lists << list;
    if (!enabled)
        change.lists.removeAll(list);
    const auto reply = HalvornClient::query(QStringLiteral("config"), QStringLiteral("set"),
                                            QJsonObject{{QStringLiteral("section"), QStringLiteral("integrations")},
                                                        {QStringLiteral("key"), QStringLiteral("reminders.enabled_lists")},
                                                        {QStringLiteral("value"), QJsonArray::fromStringList(change.lists)}});
    change.ok = reply.has_value();
    return change;
}
