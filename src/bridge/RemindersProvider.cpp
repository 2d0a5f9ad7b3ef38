#include "bridge/RemindersProvider.h"

#include "bridge/BridgeConfig.h"
#include "bridge/DateFormatters.h"
#include "bridge/FolderAccess.h"
#include "bridge/IcalTime.h"
#include "bridge/ParamReader.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QUrl>

namespace {
const QString kModule = QStringLiteral("reminders");
// Fetching the reminders of every list gives up after this long.
constexpr int fetchTimeoutMs = 10000;

void replaceProperty(icalcomponent *component, icalproperty_kind kind, icalproperty *replacement)
{
    while (icalproperty *old = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, old);
        icalproperty_free(old);
    }
    if (replacement)
        icalcomponent_add_property(component, replacement);
}

bool isCompleted(icalcomponent *todo)
{
    if (icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY))
        return true;
    return icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY)
        && icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED;
}

void insertDate(QJsonObject &record, const QString &key, icalcomponent *todo, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(todo, kind);
    if (!property)
        return;
    const QDateTime time = IcalTime::toDateTime(icalproperty_get_datetime_with_component(property, todo));
    if (time.isValid())
        record.insert(key, DateFormatters::iso8601(time));
}

QString textProperty(icalcomponent *todo, icalproperty_kind kind, bool *present)
{
    icalproperty *property = icalcomponent_get_first_property(todo, kind);
    *present = property != nullptr;
    if (!property)
        return {};
    const char *text = kind == ICAL_SUMMARY_PROPERTY       ? icalproperty_get_summary(property)
                       : kind == ICAL_DESCRIPTION_PROPERTY ? icalproperty_get_description(property)
                                                           : icalproperty_get_value_as_string(property);
    return QString::fromUtf8(text ? text : "");
}
}

QJsonObject RemindersProvider::reminderToDict(const IcsFolderStore::Item &item)
{
    icalcomponent *todo = item.component;
    bool present = false;
    const QString title = textProperty(todo, ICAL_SUMMARY_PROPERTY, &present);
    icalproperty *priority = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY);
    QJsonObject record{
        {QStringLiteral("id"), item.uid},
        {QStringLiteral("title"), title},
        {QStringLiteral("list"), item.collection->title},
        {QStringLiteral("list_id"), item.collection->id},
        {QStringLiteral("is_completed"), isCompleted(todo)},
        {QStringLiteral("priority"), priority ? icalproperty_get_priority(priority) : 0},
        {QStringLiteral("has_due_date"), icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY) != nullptr},
    };
    const QString notes = textProperty(todo, ICAL_DESCRIPTION_PROPERTY, &present);
    if (present)
        record.insert(QStringLiteral("notes"), notes);
    const QString url = textProperty(todo, ICAL_URL_PROPERTY, &present);
    if (present && !url.isEmpty())
        record.insert(QStringLiteral("url"), url);
    insertDate(record, QStringLiteral("due_date"), todo, ICAL_DUE_PROPERTY);
    insertDate(record, QStringLiteral("completion_date"), todo, ICAL_COMPLETED_PROPERTY);
    insertDate(record, QStringLiteral("created"), todo, ICAL_CREATED_PROPERTY);
    insertDate(record, QStringLiteral("modified"), todo, ICAL_LASTMODIFIED_PROPERTY);
    return record;
}

BridgeResponse RemindersProvider::handle(const QString &cmd, const std::optional<QJsonObject> &params) const
{
    const BridgeConfig config = BridgeConfig::load();
    if (FolderAccess::status(config.remindersRoot) != FolderAccess::Authorized)
        return BridgeResponse::failure(kModule, QStringLiteral("Reminders access denied"));

    const IcsFolderStore store(config.remindersRoot, ICAL_VTODO_COMPONENT, config.defaultReminderList);
    const ParamReader reader(params);
    if (cmd == QLatin1String("lists"))
        return getLists(store);
    if (cmd == QLatin1String("list"))
        return getReminders(store, reader.string(QStringLiteral("list")),
                            reader.boolean(QStringLiteral("include_completed")).value_or(false));
    if (cmd == QLatin1String("create"))
        return createReminder(store, reader);
    if (cmd == QLatin1String("update"))
        return updateReminder(store, reader);
    if (cmd == QLatin1String("get") || cmd == QLatin1String("complete") || cmd == QLatin1String("delete")) {
        const auto id = reader.string(QStringLiteral("id"));
        if (!id)
            return BridgeResponse::failure(kModule, QStringLiteral("id parameter required"));
        if (cmd == QLatin1String("get"))
            return getReminder(store, *id);
        return cmd == QLatin1String("complete") ? completeReminder(store, *id) : deleteReminder(store, *id);
    }
    return BridgeResponse::failure(kModule, QStringLiteral("Unknown command: ") + cmd);
}

BridgeResponse RemindersProvider::getLists(const IcsFolderStore &store) const
{
    const PimCollection *fallback = store.defaultCollection();
    QJsonArray lists;
    for (const PimCollection &collection : store.collections())
        lists.append(QJsonObject{{QStringLiteral("id"), collection.id},
                                 {QStringLiteral("title"), collection.title},
                                 {QStringLiteral("is_default"), fallback && fallback->id == collection.id}});
    return BridgeResponse::ok(kModule, QJsonObject{{QStringLiteral("lists"), lists},
                                                  {QStringLiteral("count"), lists.size()}});
}

BridgeResponse RemindersProvider::getReminders(const IcsFolderStore &store, const std::optional<QString> &listName,
                                               bool includeCompleted) const
{
    QList<const PimCollection *> searched;
    if (listName) {
        const PimCollection *match = PimCollection::findByTitle(store.collections(), *listName);
        if (!match)
            return BridgeResponse::failure(kModule, QStringLiteral("List not found: ") + *listName);
        searched.append(match);
    } else {
        for (const PimCollection &collection : store.collections())
            searched.append(&collection);
    }
    const QDeadlineTimer deadline(fetchTimeoutMs);
    QList<IcsFolderStore::Item> items;
    for (const PimCollection *collection : searched)
        if (!store.items(*collection, items, deadline))
            return BridgeResponse::failure(kModule, QStringLiteral("Timeout fetching reminders"));
    QJsonArray reminders;
    for (const IcsFolderStore::Item &item : items)
        if (includeCompleted || !isCompleted(item.component))
            reminders.append(reminderToDict(item));
    return BridgeResponse::ok(kModule, QJsonObject{{QStringLiteral("reminders"), reminders},
                                                  {QStringLiteral("count"), reminders.size()}});
}

BridgeResponse RemindersProvider::getReminder(const IcsFolderStore &store, const QString &id) const
{
    const QList<IcsFolderStore::Item> found = store.findByUid(id);
    if (found.isEmpty())
        return BridgeResponse::failure(kModule, QStringLiteral("Reminder not found: ") + id);
    return BridgeResponse::ok(kModule, reminderToDict(found.first()));
}

void RemindersProvider::touch(icalcomponent *todo)
{
    const icaltimetype now = IcalTime::utc(QDateTime::currentDateTimeUtc());
    replaceProperty(todo, ICAL_DTSTAMP_PROPERTY, icalproperty_new_dtstamp(now));
    replaceProperty(todo, ICAL_LASTMODIFIED_PROPERTY, icalproperty_new_lastmodified(now));
}

void RemindersProvider::setCompleted(icalcomponent *todo, bool completed)
{
    if (completed) {
        replaceProperty(todo, ICAL_STATUS_PROPERTY, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        replaceProperty(todo, ICAL_COMPLETED_PROPERTY,
                        icalproperty_new_completed(IcalTime::utc(QDateTime::currentDateTimeUtc())));
    } else {
        replaceProperty(todo, ICAL_STATUS_PROPERTY, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
        replaceProperty(todo, ICAL_COMPLETED_PROPERTY, nullptr);
    }
}

void RemindersProvider::applyReminderParams(icalcomponent *todo, const ParamReader &params)
{
    if (const auto notes = params.string(QStringLiteral("notes")))
        replaceProperty(todo, ICAL_DESCRIPTION_PROPERTY, icalproperty_new_description(notes->toUtf8().constData()));
    if (const auto priority = params.integer(QStringLiteral("priority")))
        replaceProperty(todo, ICAL_PRIORITY_PROPERTY, icalproperty_new_priority(int(*priority)));
    if (const auto due = params.string(QStringLiteral("due_date"))) {
        if (due->isEmpty()) {
            replaceProperty(todo, ICAL_DUE_PROPERTY, nullptr);
        } else if (const auto date = DateFormatters::parse(*due)) {
            // A due date is a local wall time to the minute, as date components are.
            replaceProperty(todo, ICAL_DUE_PROPERTY, icalproperty_new_due(IcalTime::floatingLocal(*date)));
        }
    }
    if (const auto url = params.string(QStringLiteral("url"))) {
        const QUrl parsed(*url, QUrl::StrictMode);
        if (url->isEmpty() || !parsed.isValid())
            replaceProperty(todo, ICAL_URL_PROPERTY, nullptr);
        else
            replaceProperty(todo, ICAL_URL_PROPERTY,
                            icalproperty_new_url(parsed.toString(QUrl::FullyEncoded).toUtf8().constData()));
    }
}

BridgeResponse RemindersProvider::createReminder(const IcsFolderStore &store, const ParamReader &params) const
{
    const auto title = params.string(QStringLiteral("title"));
    if (!title || title->isEmpty())
        return BridgeResponse::failure(kModule, QStringLiteral("title parameter required"));
    const PimCollection *list = nullptr;
    if (const auto name = params.string(QStringLiteral("list")))
        list = PimCollection::findByTitle(store.collections(), *name);
    if (!list)
        list = store.defaultCollection();
    if (!list)
        return BridgeResponse::failure(kModule, QStringLiteral("Failed to save: No calendar has been set."));

    const QString uid = IcsFile::newUid();
    const icaltimetype now = IcalTime::utc(QDateTime::currentDateTimeUtc());
    icalcomponent *todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    icalcomponent_add_property(todo, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(now));
    icalcomponent_add_property(todo, icalproperty_new_created(now));
    icalcomponent_add_property(todo, icalproperty_new_lastmodified(now));
    icalcomponent_add_property(todo, icalproperty_new_summary(title->toUtf8().constData()));
    icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    applyReminderParams(todo, params);

    std::shared_ptr<IcsFile> written;
    QString error;
    if (!store.addItem(*list, todo, uid, &written, &error))
        return BridgeResponse::failure(kModule, QStringLiteral("Failed to save: ") + error);
    return BridgeResponse::ok(kModule, reminderToDict({list, written, written->components(ICAL_VTODO_COMPONENT).first(), uid}));
}

BridgeResponse RemindersProvider::updateReminder(const IcsFolderStore &store, const ParamReader &params) const
{
    const auto id = params.string(QStringLiteral("id"));
    if (!id)
        return BridgeResponse::failure(kModule, QStringLiteral("id parameter required"));
    const QList<IcsFolderStore::Item> found = store.findByUid(*id);
    if (found.isEmpty())
        return BridgeResponse::failure(kModule, QStringLiteral("Reminder not found: ") + *id);
    const IcsFolderStore::Item &item = found.first();
    if (const auto title = params.string(QStringLiteral("title")))
        replaceProperty(item.component, ICAL_SUMMARY_PROPERTY, icalproperty_new_summary(title->toUtf8().constData()));
    if (const auto completed = params.boolean(QStringLiteral("completed")))
        setCompleted(item.component, *completed);
    applyReminderParams(item.component, params);
    touch(item.component);
    QString error;
    if (!item.file->save(&error))
        return BridgeResponse::failure(kModule, QStringLiteral("Failed to update: ") + error);
    return BridgeResponse::ok(kModule, reminderToDict(item));
}

BridgeResponse RemindersProvider::completeReminder(const IcsFolderStore &store, const QString &id) const
{
    const QList<IcsFolderStore::Item> found = store.findByUid(id);
    if (found.isEmpty())
        return BridgeResponse::failure(kModule, QStringLiteral("Reminder not found: ") + id);
    setCompleted(found.first().component, true);
    touch(found.first().component);
    QString error;
    if (!found.first().file->save(&error))
        return BridgeResponse::failure(kModule, QStringLiteral("Failed to complete: ") + error);
    return BridgeResponse::ok(kModule, QJsonObject{{QStringLiteral("completed"), true}, {QStringLiteral("id"), id}});
}

BridgeResponse RemindersProvider::deleteReminder(const IcsFolderStore &store, const QString &id) const
{
    const QList<IcsFolderStore::Item> found = store.findByUid(id);
    if (found.isEmpty())
        return BridgeResponse::failure(kModule, QStringLiteral("Reminder not found: ") + id);
    QString error;
    if (!store.removeItems(found, &error))
        return BridgeResponse::failure(kModule, QStringLiteral("Failed to delete: ") + error);
    return BridgeResponse::ok(kModule, QJsonObject{{QStringLiteral("deleted"), true}, {QStringLiteral("id"), id}});
}
