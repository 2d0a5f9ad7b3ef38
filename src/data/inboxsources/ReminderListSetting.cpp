/*
 * Changes halvornd's enabled Reminders lists one at a time and reads the setting back. A change
 * goes out as a single add or remove; the lists in halvornd's reply, not a set worked out here, go
 * to the caller and to the listeners of reminderListsDidChange. Reading fetches the whole
 * configuration and picks the one array out of it. Nothing is kept between calls.
 */
#include "data/inboxsources/ReminderListSetting.h"

#include "data/HalvornClient.h"
#include "platform/NotificationCenter.h"

#include <QJsonArray>
#include <QJsonObject>

ReminderListSetting::Change ReminderListSetting::setEnabled(const QString &list, bool enabled)
{
    // ok starts false, so each early return below reports a change that was not confirmed, with no
    // lists and no notification.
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

std::optional<QSet<QString>> ReminderListSetting::enabledListsOf(const QJsonValue &config)
{
    // toObject() turns any other type into an empty object, so a gap at any level ends as
    // undefined in the isArray() test. An empty array passes and gives an empty set, which differs
    // from nothing.
    const QJsonValue lists = config.toObject()
                                 .value(QStringLiteral("integrations"))
                                 .toObject()
                                 .value(QStringLiteral("reminders"))
                                 .toObject()
                                 .value(QStringLiteral("enabled_lists"));
    if (!lists.isArray())
        return std::nullopt;
    QSet<QString> names;
    for (const QJsonValue &name : lists.toArray()) {
        // One entry that is not text voids the whole answer, since a partial set would show a list
        // as turned off.
        if (!name.isString())
            return std::nullopt;
        names.insert(name.toString());
    }
    return names;
}

std::optional<QSet<QString>> ReminderListSetting::enabledLists()
{
    const auto config = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"));
    return config ? enabledListsOf(*config) : std::nullopt;
}
