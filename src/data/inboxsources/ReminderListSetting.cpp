#include "data/inboxsources/ReminderListSetting.h"

#include "data/HalvornClient.h"
#include "platform/NotificationCenter.h"

#include <QJsonArray>
#include <QJsonObject>

ReminderListSetting::Change ReminderListSetting::setEnabled(const QString &list, bool enabled)
{
    Change change;
    const auto data = HalvornClient::query(
        QStringLiteral("config"), QStringLiteral("reminder_lists"),
        QJsonObject{{QStringLiteral("action"), enabled ? QStringLiteral("add") : QStringLiteral("remove")},
                    {QStringLiteral("name"), list}});
    if (!data || !data->isObject())
        return change;
    const QJsonValue lists = data->toObject().value(QStringLiteral("enabled_lists"));
    if (!lists.isArray())
        return change;
    for (const QJsonValue &name : lists.toArray())
        change.lists << name.toString();
    change.ok = true;
    NotificationCenter::instance().postOnMain(reminderListsDidChange, nullptr,
                                              {{QStringLiteral("lists"), change.lists}});
    return change;
}
