#include "bridge/RemindersProvider.h"

#include "bridge/BridgeConfig.h"
#include "bridge/DateFormatters.h"
#include "bridge/FolderAccess.h"
#include "bridge/IcsDateTime.h"
#include "bridge/IcsFileEditor.h"
#include "bridge/IcsZoneResolver.h"
#include "bridge/BridgeParams.h"
#include "bridge/ReminderDueDate.h"
#include "bridge/ReminderSeries.h"
#include "platform/SafeFileWriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <thread>

namespace {

// The state of every .ics file of the store's lists, to tell whether another
// program is saving one of them right now.
QList<IcsFileSnapshot::Stamp> folderStamps(const IcsFolderStore &store, bool *beingWritten)
{
    QList<IcsFileSnapshot::Stamp> stamps;
    *beingWritten = false;
    for (const PimCollection &collection : store.collections()) {
        const QStringList names = QDir(collection.path).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            const QString path = QDir(collection.path).filePath(name);
            IcsFileSnapshot::Stamp stamp;
            IcsFileSnapshot::stampOf(path, &stamp);
            stamps.append(stamp);
            *beingWritten = *beingWritten || SafeFileWriter::isBeingWritten(path);
        }
    }
    return stamps;
}

// `find` once, and again while it finds nothing and a file of the lists
// keeps changing: a file read in the middle of another program's save in
// place reads short (or unreadable) for a moment, and its reminder is not
// missing. The wait is bounded by time, not by a count of tries: on a busy
// machine the other program may sit between its truncate and its write for
// longer than a few quick tries.
//
// A file's times move in ticks of a few milliseconds, so a save in place
// (truncate, write) that ends at the size the file had, within the tick it
// started in, leaves the same stamp as before although `find` read it empty
// in between. One look with unchanged stamps therefore proves nothing: the
// reminder is missing only when two looks in a row found nothing, each with
// the files unchanged around it and nobody writing one. The second look reads
// the file again (its stamp differs from the empty read's), so a missing
// reminder costs one more look and a save in place is never taken for one.
QList<IcsFolderStore::Item> findSettled(const IcsFolderStore &store,
                                        const std::function<QList<IcsFolderStore::Item>()> &find)
{
    constexpr int settleTimeoutMs = 3000;
    const QDeadlineTimer deadline(settleTimeoutMs);
    bool writingBefore = false;
    bool writingNow = false;
    int quietLooks = 0;
    QList<IcsFileSnapshot::Stamp> before = folderStamps(store, &writingBefore);
    QList<IcsFolderStore::Item> found = find();
    while (found.isEmpty() && !deadline.hasExpired()) {
        const QList<IcsFileSnapshot::Stamp> now = folderStamps(store, &writingNow);
        const bool quiet = now == before && !writingBefore && !writingNow;
        quietLooks = quiet ? quietLooks + 1 : 0;
        if (quietLooks >= 2)
            break; // nothing changed while we looked, twice: it is missing
        if (!quiet)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        before = folderStamps(store, &writingBefore);
        found = find();
    }
    return found;
}

const QString kRemindersModule = QStringLiteral("reminders");
// Fetching the reminders of every list gives up after this long.
constexpr int fetchTimeoutMs = 10000;

QByteArray utcNow()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// STATUS says whether a task is completed; a COMPLETED time counts only
// where there is no STATUS. Some clients reopen a task by setting
// STATUS:NEEDS-ACTION and leave its old COMPLETED time behind.
bool isCompleted(const IcsDocument &document, int todo)
{
    const int status = document.firstProperty(todo, "STATUS");
    if (status >= 0 && !document.property(status).value.trimmed().isEmpty())
        return document.property(status).value.trimmed().toUpper() == "COMPLETED";
    return document.firstProperty(todo, "COMPLETED") >= 0;
}

void insertDate(QJsonObject &record, const QString &key, const IcsDocument &document, int todo,
                const QByteArray &name, IcsZoneResolver &zones)
{
    const int line = document.firstProperty(todo, name);
    if (line < 0)
        return;
    const QDateTime time = IcsDateTime::read(document.property(line), zones).instant();
    if (time.isValid())
        record.insert(key, DateFormatters::iso8601(time));
}

// The VTODO of a UID in a document, or -1: the series itself rather than
// one of its moved occurrences (RECURRENCE-ID), where the file has both.
int todoOf(const IcsDocument &document, const QString &uid, const QString &fallbackUid)
{
    int found = -1;
    for (int todo : document.calendarChildren("VTODO")) {
        const int line = document.firstProperty(todo, "UID");
        const QString itemUid = line >= 0 ? document.property(line).text() : QString();
        if ((itemUid.isEmpty() ? fallbackUid : itemUid) != uid)
            continue;
        if (document.firstProperty(todo, "RECURRENCE-ID") < 0)
            return todo;
        if (found < 0)
            found = todo;
    }
    return found;
}

// A recurring reminder whose own occurrence another program moved is
// shown as the moved occurrence alone.
bool isShown(const IcsFolderStore::Item &item)
{
    return ReminderSeries::movedOwnOccurrence(item.file->document, item.component) < 0;
}

// The item a UID's record shows: the first one shown.
const IcsFolderStore::Item &shownOf(const QList<IcsFolderStore::Item> &found)
{
    for (const IcsFolderStore::Item &item : found)
        if (isShown(item))
            return item;
    return found.first();
}

// Moved occurrences name theirs by the series' start: moving the start
// would leave them naming none.
const QString kMovesSeriesStart = QStringLiteral("a due date before the start would move the start of a series whose "
                                                 "later occurrences another program moved");

// The DTSTART line of a VTODO as it now stands, or nothing.
QByteArray startText(const IcsDocument &document, int todo)
{
    const int line = document.firstProperty(todo, "DTSTART");
    if (line < 0)
        return QByteArray();
    const IcsProperty &start = document.property(line);
    QByteArray text = start.value;
    for (const IcsParameter &param : start.params)
        text += ';' + param.name + '=' + param.values.join(',');
    return text;
}

std::optional<QString> checkPriority(const ParamReader &params)
{
    const auto priority = params.optionalInteger(QStringLiteral("priority"));
    if (priority && (*priority < 0 || *priority > 9))
        return QStringLiteral("priority must be a whole number from 0 to 9, not %1").arg(*priority);
    return std::nullopt;
}
}

QJsonObject RemindersProvider::reminderToDict(const IcsFolderStore::Item &item)
{
    const IcsDocument &document = item.file->document;
    const int todo = item.component;
    IcsZoneResolver zones(document);
    const int summary = document.firstProperty(todo, "SUMMARY");
    const int priorityLine = document.firstProperty(todo, "PRIORITY");
    bool numeric = false;
    const qint64 priority = priorityLine >= 0 ? document.property(priorityLine).value.trimmed().toLongLong(&numeric) : 0;
    QJsonObject record{
        {QStringLiteral("id"), item.uid},
        {QStringLiteral("title"), summary >= 0 ? document.property(summary).text() : QString()},
        {QStringLiteral("list"), item.collection->title},
        {QStringLiteral("list_id"), item.collection->id},
        {QStringLiteral("is_completed"), isCompleted(document, todo)},
        {QStringLiteral("priority"), numeric ? priority : 0},
        {QStringLiteral("has_due_date"), document.firstProperty(todo, "DUE") >= 0},
    };
    if (const int notes = document.firstProperty(todo, "DESCRIPTION"); notes >= 0)
        record.insert(QStringLiteral("notes"), document.property(notes).text());
    if (const int url = document.firstProperty(todo, "URL"); url >= 0 && !document.property(url).value.isEmpty())
        record.insert(QStringLiteral("url"), QString::fromUtf8(document.property(url).value));
    insertDate(record, QStringLiteral("due_date"), document, todo, "DUE", zones);
    insertDate(record, QStringLiteral("completion_date"), document, todo, "COMPLETED", zones);
    insertDate(record, QStringLiteral("created"), document, todo, "CREATED", zones);
    insertDate(record, QStringLiteral("modified"), document, todo, "LAST-MODIFIED", zones);
    return record;
}

BridgeResponse RemindersProvider::handle(const QString &cmd, const std::optional<QJsonObject> &params) const
{
    const BridgeConfig config = BridgeConfig::load();
    if (FolderAccess::status(config.remindersRoot) != FolderAccess::Authorized)
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminders access denied"));

    const IcsFolderStore store(config.remindersRoot, "VTODO", config.defaultReminderList);
    if (const QString failure = store.failure(); !failure.isEmpty())
        return BridgeResponse::failure(kRemindersModule, failure);
    const BridgeParams reader(params);
    if (cmd == QLatin1String("lists"))
        return getLists(store);
    if (cmd == QLatin1String("list"))
        return getReminders(store, reader.optionalText(QStringLiteral("list")),
                            reader.optionalFlag(QStringLiteral("include_completed")).value_or(false));
    if (cmd == QLatin1String("create"))
        return createReminder(store, reader);
    if (cmd == QLatin1String("update"))
        return updateReminder(store, reader);
    if (cmd == QLatin1String("get") || cmd == QLatin1String("complete") || cmd == QLatin1String("delete")) {
        const auto id = reader.optionalText(QStringLiteral("id"));
        if (!id)
            return BridgeResponse::failure(kRemindersModule, QStringLiteral("id parameter required"));
        if (cmd == QLatin1String("get"))
            return getReminder(store, *id);
        return cmd == QLatin1String("complete") ? completeReminder(store, *id) : deleteReminder(store, *id);
    }
    return BridgeResponse::failure(kRemindersModule, QStringLiteral("Unknown command: ") + cmd);
}

BridgeResponse RemindersProvider::getLists(const IcsFolderStore &store) const
{
    const PimCollection *fallback = store.defaultCollection();
    QJsonArray lists;
    for (const PimCollection &collection : store.collections())
        lists.append(QJsonObject{{QStringLiteral("id"), collection.id},
                                 {QStringLiteral("title"), collection.title},
                                 {QStringLiteral("is_default"), fallback && fallback->id == collection.id}});
    return BridgeResponse::ok(kRemindersModule, QJsonObject{{QStringLiteral("lists"), lists},
                                                  {QStringLiteral("count"), lists.size()}});
}

BridgeResponse RemindersProvider::getReminders(const IcsFolderStore &store, const std::optional<QString> &listName,
                                               bool includeCompleted) const
{
    QList<const PimCollection *> searched;
    if (listName) {
        const PimCollection *match = PimCollection::findByTitle(store.collections(), *listName);
        if (!match)
            return BridgeResponse::failure(kRemindersModule, QStringLiteral("List not found: ") + *listName);
        searched.append(match);
    } else {
        for (const PimCollection &collection : store.collections())
            searched.append(&collection);
    }
    const QDeadlineTimer deadline(fetchTimeoutMs);
    QList<IcsFolderStore::Item> items;
    QList<IcsFolderStore::SkippedFile> skipped;
    for (const PimCollection *collection : searched)
        if (!store.items(*collection, items, deadline, &skipped))
            return BridgeResponse::failure(kRemindersModule, QStringLiteral("Timeout fetching reminders"));
    if (const QString failure = IcsFolderStore::failureOf(skipped); !failure.isEmpty())
        return BridgeResponse::failure(kRemindersModule, failure);
    QJsonArray reminders;
    for (const IcsFolderStore::Item &item : items)
        if ((includeCompleted || !isCompleted(item.file->document, item.component)) && isShown(item))
            reminders.append(reminderToDict(item));
    QJsonObject reply{{QStringLiteral("reminders"), reminders}, {QStringLiteral("count"), reminders.size()}};
    if (!skipped.isEmpty())
        reply.insert(QStringLiteral("skipped_files"), store.describe(skipped)); // said in the reply, not only the log
    return BridgeResponse::ok(kRemindersModule, reply);
}

BridgeResponse RemindersProvider::getReminder(const IcsFolderStore &store, const QString &id) const
{
    const QList<IcsFolderStore::Item> found = store.findByUid(id);
    if (found.isEmpty())
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
    return BridgeResponse::ok(kRemindersModule, reminderToDict(shownOf(found)));
}

void RemindersProvider::touch(IcsDocument &document, int todo)
{
    const QByteArray now = utcNow();
    document.setProperty(todo, "DTSTAMP", "DTSTAMP:" + now);
    document.setProperty(todo, "LAST-MODIFIED", "LAST-MODIFIED:" + now);
}

void RemindersProvider::setCompleted(IcsDocument &document, int todo, bool completed)
{
    if (completed) {
        document.setProperty(todo, "STATUS", "STATUS:COMPLETED");
        document.setProperty(todo, "COMPLETED", "COMPLETED:" + utcNow());
        if (document.firstProperty(todo, "PERCENT-COMPLETE") >= 0)
            document.setProperty(todo, "PERCENT-COMPLETE", "PERCENT-COMPLETE:100");
    } else {
        document.setProperty(todo, "STATUS", "STATUS:NEEDS-ACTION");
        document.removeProperty(todo, "COMPLETED");
        document.removeProperty(todo, "PERCENT-COMPLETE");
    }
}

void RemindersProvider::applyReminderParams(IcsDocument &document, int todo, const ParamReader &params, bool withDue)
{
    if (const auto notes = params.optionalText(QStringLiteral("notes")))
        document.setProperty(todo, "DESCRIPTION", "DESCRIPTION:" + IcsProperty::escapeText(*notes));
    if (const auto priority = params.optionalInteger(QStringLiteral("priority")))
        document.setProperty(todo, "PRIORITY", "PRIORITY:" + QByteArray::number(*priority));
    if (const auto due = withDue ? params.optionalText(QStringLiteral("due_date")) : std::nullopt) {
        if (due->isEmpty()) {
            document.removeProperty(todo, "DUE");
        } else if (const auto date = DateFormatters::parse(*due)) {
            // A day alone ("yyyy-MM-dd") for a due date that is a day stays a day.
            const QDate day = QDate::fromString(*due, QStringLiteral("yyyy-MM-dd"));
            if (day.isValid() && due->size() == 10 && ReminderDueDate::isDay(document, todo))
                ReminderDueDate::setDay(document, todo, day);
            else
                ReminderDueDate::set(document, todo, *date, DateFormatters::parseIso8601(*due).has_value());
        }
    }
    if (const auto url = params.optionalText(QStringLiteral("url"))) {
        const QUrl parsed(*url, QUrl::StrictMode);
        if (url->isEmpty() || !parsed.isValid())
            document.removeProperty(todo, "URL");
        else
            document.setProperty(todo, "URL", "URL:" + parsed.toString(QUrl::FullyEncoded).toUtf8());
    }
}

BridgeResponse RemindersProvider::createReminder(const IcsFolderStore &store, const ParamReader &params) const
{
    const auto given = params.optionalText(QStringLiteral("title"));
    const std::optional<QString> title = given ? std::optional(IcsProperty::oneLineText(*given)) : std::nullopt;
    if (!title || title->isEmpty())
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("title parameter required"));
    if (const auto invalid = checkPriority(params))
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Failed to save: ") + *invalid);
    const PimCollection *list = nullptr;
    if (const auto name = params.optionalText(QStringLiteral("list")))
        list = PimCollection::findByTitle(store.collections(), *name);
    if (!list)
        list = store.defaultCollection();
    if (!list)
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Failed to save: No calendar has been set."));

    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray now = utcNow();
    // The new item is built as a document of its own so that the same
    // parameter code writes it as changes an existing one.
    IcsDocument empty = IcsDocument::newCalendar();
    empty.addToCalendar({"BEGIN:VTODO", "UID:" + IcsProperty::escapeText(uid), "DTSTAMP:" + now, "CREATED:" + now,
                         "LAST-MODIFIED:" + now, "SUMMARY:" + IcsProperty::escapeText(*title),
                         "STATUS:NEEDS-ACTION", "END:VTODO"});
    IcsDocument document = IcsDocument::parse(empty.toBytes());
    applyReminderParams(document, document.calendarChildren("VTODO").first(), params);

    IcsFolderStore::Item written;
    QString error;
    if (!store.addItem(*list, document.toBytes(), uid, &written, &error))
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Failed to save: ") + error);
    return BridgeResponse::ok(kRemindersModule, reminderToDict(written));
}

BridgeResponse RemindersProvider::changeReminder(const IcsFolderStore &store, const QString &id, const Change &change,
                                                 const QString &failurePrefix, QJsonObject *record) const
{
    const QList<IcsFolderStore::Item> found = findSettled(store, [&] { return store.findByUid(id); });
    if (found.isEmpty())
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
    const IcsFolderStore::Item &item = found.first();
    const QString fallbackUid = QFileInfo(item.file->path).completeBaseName();
    bool missing = false;
    QString error;
    const auto outcome = IcsFileEditor::edit(item.file->path, [&](IcsDocument &document, QString *why) {
        const int todo = todoOf(document, id, fallbackUid);
        if (todo < 0) {
            missing = true;
            *why = QStringLiteral("Reminder not found: ") + id;
            return false;
        }
        return change(document, todo, why);
    }, false, &error, store.root());
    if (outcome == IcsFileEditor::Outcome::Failed)
        return BridgeResponse::failure(kRemindersModule, missing ? error : failurePrefix + error);
    if (record) {
        const QList<IcsFolderStore::Item> now = findSettled(store, [&] { return IcsFolderStore::reread(item); });
        if (now.isEmpty())
            return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
        *record = reminderToDict(shownOf(now));
    }
    return BridgeResponse::ok(kRemindersModule, QJsonObject());
}

BridgeResponse RemindersProvider::updateReminder(const IcsFolderStore &store, const ParamReader &params) const
{
    const auto id = params.optionalText(QStringLiteral("id"));
    if (!id)
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("id parameter required"));
    if (const auto invalid = checkPriority(params))
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Failed to update: ") + *invalid);
    const auto completed = params.optionalFlag(QStringLiteral("completed"));
    // `occurrence`: the change is to the occurrence shown, not only to the
    // series it goes on with (which keeps its own dates and state).
    const auto change = [&](IcsDocument &document, int todo, bool occurrence) {
        if (const auto title = params.optionalText(QStringLiteral("title")))
            document.setProperty(todo, "SUMMARY", "SUMMARY:" + IcsProperty::escapeText(IcsProperty::oneLineText(*title)));
        if (completed && occurrence)
            setCompleted(document, todo, *completed);
        applyReminderParams(document, todo, params, occurrence);
        touch(document, todo);
    };
    QJsonObject record;
    const QString failurePrefix = QStringLiteral("Failed to update: ");
    const BridgeResponse result = completed.value_or(false)
        ? completeWith(store, *id, [&](IcsDocument &document, int todo) { change(document, todo, true); },
                       failurePrefix, &record)
        : changeReminder(store, *id, [&](IcsDocument &document, int todo, QString *why) {
              // A series whose own occurrence was moved shows as the moved
              // one: that one changes, and the series keeps the new texts.
              const int moved = ReminderSeries::movedOwnOccurrence(document, todo);
              const QByteArray startBefore = startText(document, todo);
              change(document, moved >= 0 ? moved : todo, true);
              if (moved >= 0)
                  change(document, todo, false);
              if (startText(document, todo) != startBefore && ReminderSeries::hasLaterMovedOccurrences(document, todo)) {
                  *why = kMovesSeriesStart;
                  return false;
              }
              return true;
          }, failurePrefix, &record);
    return result.success ? BridgeResponse::ok(kRemindersModule, record) : result;
}

BridgeResponse RemindersProvider::completeWith(const IcsFolderStore &store, const QString &id,
                                               const std::function<void(IcsDocument &, int)> &otherChanges,
                                               const QString &failurePrefix, QJsonObject *record) const
{
    const QList<IcsFolderStore::Item> found = findSettled(store, [&] { return store.findByUid(id); });
    if (found.isEmpty())
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
    const IcsFolderStore::Item &item = found.first();
    const IcsDocument &seen = item.file->document;
    const int series = todoOf(seen, id, QFileInfo(item.file->path).completeBaseName());
    const int todo = series >= 0 ? series : item.component;
    std::optional<QByteArray> next;
    const QString nextUid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!isCompleted(seen, todo) && ReminderSeries::isRecurring(seen, todo)) {
        // The next occurrence carries the request's other changes (a new
        // title, a new due date to count on from).
        IcsDocument changed = IcsDocument::parse(seen.toBytes());
        otherChanges(changed, todo);
        if (startText(changed, todo) != startText(seen, todo) && ReminderSeries::hasLaterMovedOccurrences(seen, todo))
            return BridgeResponse::failure(kRemindersModule, failurePrefix + kMovesSeriesStart);
        next = ReminderSeries::nextOccurrenceFile(IcsDocument::parse(changed.toBytes()), todo, nextUid, utcNow());
    }
    IcsFolderStore::Item written;
    QString error;
    if (next && !store.addItem(*item.collection, *next, nextUid, &written, &error))
        return BridgeResponse::failure(kRemindersModule, failurePrefix + error);
    const QByteArray seenText = seen.componentText(todo);
    const BridgeResponse result = changeReminder(store, id, [&](IcsDocument &document, int t, QString *why) {
        if (next && document.componentText(t) != seenText) {
            // Another program changed the reminder since its next occurrence was made from it.
            *why = QStringLiteral("the reminder was changed by another program meanwhile");
            return false;
        }
        for (int occurrence : ReminderSeries::endSeriesAt(document, t, next.has_value())) {
            otherChanges(document, occurrence);
            setCompleted(document, occurrence, true);
            touch(document, occurrence);
        }
        return true;
    }, failurePrefix, record);
    if (!result.success && next)
        QFile::remove(written.file->path);
    return result;
}

BridgeResponse RemindersProvider::completeReminder(const IcsFolderStore &store, const QString &id) const
{
    const BridgeResponse result = completeWith(store, id, [](IcsDocument &, int) {}, QStringLiteral("Failed to complete: "),
                                               nullptr);
    if (!result.success)
        return result;
    return BridgeResponse::ok(kRemindersModule, QJsonObject{{QStringLiteral("completed"), true}, {QStringLiteral("id"), id}});
}

BridgeResponse RemindersProvider::deleteReminder(const IcsFolderStore &store, const QString &id) const
{
    const QList<IcsFolderStore::Item> found = findSettled(store, [&] { return store.findByUid(id); });
    if (found.isEmpty())
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
    const QString fallbackUid = QFileInfo(found.first().file->path).completeBaseName();
    bool missing = false;
    QString error;
    const auto outcome = IcsFileEditor::edit(found.first().file->path, [&](IcsDocument &document, QString *why) {
        bool any = false;
        for (int todo; (todo = todoOf(document, id, fallbackUid)) >= 0; any = true)
            document.removeComponent(todo);
        if (!any) {
            missing = true;
            *why = QStringLiteral("Reminder not found: ") + id;
        }
        return any;
    }, true, &error, store.root());
    if (outcome == IcsFileEditor::Outcome::Failed)
        return BridgeResponse::failure(kRemindersModule, missing ? error : QStringLiteral("Failed to delete: ") + error);
    return BridgeResponse::ok(kRemindersModule, QJsonObject{{QStringLiteral("deleted"), true}, {QStringLiteral("id"), id}});
}
