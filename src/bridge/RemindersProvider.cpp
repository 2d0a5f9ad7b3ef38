#include "bridge/RemindersProvider.h"

#include "bridge/BridgeConfig.h"
#include "bridge/DateFormatters.h"
#include "bridge/FolderAccess.h"
#include "bridge/IcsDateTime.h"
#include "bridge/IcsFileEditor.h"
#include "bridge/IcsZoneResolver.h"
#include "bridge/BridgeParams.h"
#include "bridge/ReminderDueDate.h"
#include "bridge/ReminderOccurrences.h"
#include "bridge/ReminderRecords.h"
#include "bridge/ReminderSeries.h"
#include "platform/BoundedFileAccess.h"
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
// program is saving one of them right now. A list whose folder does not
// answer (a network folder whose server stopped) is left out, bounded.
QList<IcsFileSnapshot::Stamp> folderStamps(const IcsFolderStore &store, bool *beingWritten)
{
    struct Look
    {
        QList<IcsFileSnapshot::Stamp> stamps;
        bool beingWritten = false;
    };
    QList<IcsFileSnapshot::Stamp> stamps;
    *beingWritten = false;
    for (const PimCollection &collection : store.collections()) {
        const std::optional<Look> look =
            BoundedFileAccess::run<Look>(collection.path + QLatin1Char('/'), [](const QString &folder) {
                Look found;
                const QDir dir(folder);
                for (const QString &name : dir.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
                    const QString path = dir.filePath(name);
                    IcsFileSnapshot::Stamp stamp;
                    IcsFileSnapshot::stampOf(path, &stamp);
                    found.stamps.append(stamp);
                    found.beingWritten = found.beingWritten || SafeFileWriter::isBeingWritten(path);
                }
                return found;
            });
        if (!look)
            continue;
        stamps += look->stamps;
        *beingWritten = *beingWritten || look->beingWritten;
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

// The text of every VTODO of a UID in a document, in file order.
QByteArray textOfUid(const IcsDocument &document, const QString &uid, const QString &fallbackUid)
{
    QByteArray text;
    for (int todo : document.calendarChildren("VTODO")) {
        const int line = document.firstProperty(todo, "UID");
        const QString itemUid = line >= 0 ? document.property(line).text() : QString();
        if ((itemUid.isEmpty() ? fallbackUid : itemUid) == uid)
            text += document.componentText(todo);
    }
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
    const QJsonArray reminders = ReminderRecords::rows(items, includeCompleted);
    QJsonObject reply{{QStringLiteral("reminders"), reminders}, {QStringLiteral("count"), reminders.size()}};
    if (!skipped.isEmpty())
        reply.insert(QStringLiteral("skipped_files"), store.describe(skipped)); // said in the reply, not only the log
    return BridgeResponse::ok(kRemindersModule, reply);
}

BridgeResponse RemindersProvider::getReminder(const IcsFolderStore &store, const QString &id) const
{
    ReminderRecords::Target target;
    const QList<IcsFolderStore::Item> found = ReminderRecords::find(store, id, &target);
    if (found.isEmpty())
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
    return BridgeResponse::ok(kRemindersModule, ReminderRecords::recordOf(found, target, id));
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
            // No due date: neither a DUE nor a DURATION after the start says one.
            document.removeProperty(todo, "DUE");
            document.removeProperty(todo, "DURATION");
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
    return BridgeResponse::ok(kRemindersModule, ReminderRecords::record(written));
}

BridgeResponse RemindersProvider::changeReminder(const IcsFolderStore &store, const QString &id, const Change &change,
                                                 const QString &failurePrefix, QJsonObject *record) const
{
    ReminderRecords::Target target;
    const QList<IcsFolderStore::Item> found = findSettled(store, [&] { return ReminderRecords::find(store, id, &target); });
    if (found.isEmpty())
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
    const IcsFolderStore::Item &item = found.first();
    const QString fallbackUid = QFileInfo(item.file->path).completeBaseName();
    bool missing = false;
    QString error;
    const auto outcome = IcsFileEditor::edit(item.file->path, [&](IcsDocument &document, QString *why) {
        const int todo = ReminderRecords::todoOf(document, target, fallbackUid);
        if (todo < 0) {
            missing = true;
            *why = QStringLiteral("Reminder not found: ") + id;
            return false;
        }
        return change(document, todo, Found{target, fallbackUid}, why);
    }, false, &error, store.root());
    if (outcome == IcsFileEditor::Outcome::Failed)
        return BridgeResponse::failure(kRemindersModule, missing ? error : failurePrefix + error);
    if (record) {
        const QList<IcsFolderStore::Item> now = findSettled(store, [&] { return IcsFolderStore::reread(item); });
        if (now.isEmpty())
            return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
        *record = ReminderRecords::recordOf(now, target, id);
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
    const bool newDue = params.optionalText(QStringLiteral("due_date")).has_value();
    const BridgeResponse result = completed.value_or(false)
        ? completeWith(store, *id, [&](IcsDocument &document, int todo) { change(document, todo, true); },
                       failurePrefix, &record)
        : changeReminder(store, *id, [&](IcsDocument &document, int todo, const Found &found, QString *why) {
              if (!found.target.recurrenceId.isEmpty()) { // one occurrence's own row: that one alone
                  change(document, todo, true);
                  return true;
              }
              // A new due date for a series' occurrence other than its
              // first is the occurrence's own: it gets a VTODO of its own.
              if (newDue && ReminderSeries::addOverrideForFirstOpen(document, todo)) {
                  document = IcsDocument::parse(document.toBytes());
                  todo = ReminderRecords::todoOf(document, found.target, found.fallbackUid);
              }
              // A series whose occurrence shown another program changed shows
              // as that one: that one changes, and the series keeps the new texts.
              const int moved = ReminderSeries::shownOccurrence(document, todo);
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
    ReminderRecords::Target target;
    const QList<IcsFolderStore::Item> found = findSettled(store, [&] { return ReminderRecords::find(store, id, &target); });
    if (found.isEmpty())
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
    const IcsFolderStore::Item &item = found.first();
    const IcsDocument &seen = item.file->document;
    const QString fallbackUid = QFileInfo(item.file->path).completeBaseName();
    const int series = ReminderRecords::todoOf(seen, target, fallbackUid);
    const int todo = series >= 0 ? series : item.component;
    std::optional<QByteArray> next;
    const QString nextUid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The occurrence completed is the series' first open one; an
    // occurrence's own row completes that one alone.
    std::optional<ReminderOccurrences::Occurrence> open;
    if (target.recurrenceId.isEmpty() && ReminderSeries::isRecurring(seen, todo))
        open = ReminderOccurrences(seen, todo).firstOpen();
    if (open) {
        // The next occurrence carries the request's other changes (a new
        // title, a new due date to count on from).
        IcsDocument changed = IcsDocument::parse(seen.toBytes());
        otherChanges(changed, todo);
        if (startText(changed, todo) != startText(seen, todo) && ReminderSeries::hasLaterMovedOccurrences(seen, todo))
            return BridgeResponse::failure(kRemindersModule, failurePrefix + kMovesSeriesStart);
        next = ReminderSeries::nextOccurrenceFile(IcsDocument::parse(changed.toBytes()), todo, nextUid, utcNow(),
                                                  open->index, ReminderOccurrences::isCompleted(seen, todo));
    }
    IcsFolderStore::Item written;
    QString error;
    if (next && !store.addItem(*item.collection, *next, nextUid, &written, &error))
        return BridgeResponse::failure(kRemindersModule, failurePrefix + error);
    const QByteArray seenText = textOfUid(seen, target.uid, fallbackUid);
    const BridgeResponse result = changeReminder(store, id, [&](IcsDocument &document, int t, const Found &, QString *why) {
        if (next && textOfUid(document, target.uid, fallbackUid) != seenText) {
            // Another program changed the reminder since its next occurrence was made from it.
            *why = QStringLiteral("the reminder was changed by another program meanwhile");
            return false;
        }
        // A range's row completes its own occurrence; the later ones stay open.
        if (!target.recurrenceId.isEmpty() && ReminderSeries::splitRange(document, t)) {
            document = IcsDocument::parse(document.toBytes());
            t = ReminderRecords::todoOf(document, target, fallbackUid);
        }
        const QList<int> completing = target.recurrenceId.isEmpty()
            ? ReminderSeries::endSeriesAt(document, t, next.has_value())
            : QList<int>{t};
        for (int occurrence : completing) {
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
    ReminderRecords::Target target;
    const QList<IcsFolderStore::Item> found = findSettled(store, [&] { return ReminderRecords::find(store, id, &target); });
    if (found.isEmpty())
        return BridgeResponse::failure(kRemindersModule, QStringLiteral("Reminder not found: ") + id);
    const QString fallbackUid = QFileInfo(found.first().file->path).completeBaseName();
    bool missing = false;
    QString error;
    const auto outcome = IcsFileEditor::edit(found.first().file->path, [&](IcsDocument &document, QString *why) {
        bool any = false;
        if (!target.recurrenceId.isEmpty()) {
            // One occurrence's own row: that occurrence goes from its series.
            const int occurrence = ReminderRecords::todoOf(document, target, fallbackUid);
            const int series = ReminderRecords::todoOf(document, {target.uid, {}}, fallbackUid);
            any = occurrence >= 0;
            if (any && series >= 0 && series != occurrence && ReminderSeries::isRecurring(document, series)) {
                IcsProperty excluded = document.property(document.firstProperty(occurrence, "RECURRENCE-ID"));
                excluded.name = "EXDATE";
                excluded.params.removeIf([](const IcsParameter &param) { return param.name == "RANGE"; });
                document.addProperty(series, excluded.lineWithValue(excluded.value.trimmed()));
            }
            if (any)
                document.removeComponent(occurrence);
        } else {
            for (int todo; (todo = ReminderRecords::todoOf(document, target, fallbackUid)) >= 0; any = true)
                document.removeComponent(todo);
        }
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
