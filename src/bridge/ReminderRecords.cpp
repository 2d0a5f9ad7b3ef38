/*
 * Turns the VTODOs of calendar files into the JSON rows of a reminder list, and turns a row's id
 * back into the VTODO it stands for. Listing goes through rows, which sends recurring reminders to
 * seriesRow and the rest straight to record; seriesRow itself calls record on the VTODO it picks
 * and then corrects state and due date. Lookup runs in two steps: find yields the items and a
 * Target, and recordOf needs both to rebuild the row. Both directions must agree on which override
 * a series' row shows and on how ids are spelled, so a change to rowIdOf or occurrenceId also
 * needs one in find.
 */
#include "bridge/ReminderRecords.h"

#include "bridge/DateFormatters.h"
#include "bridge/IcsDateTime.h"
#include "bridge/IcsZoneResolver.h"
#include "bridge/ReminderDueDate.h"
#include "bridge/ReminderOccurrences.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <optional>

namespace reminder_records {
namespace {
// Leaves the key out when the property is missing or its value gives no valid instant, so a reader
// of the record sees no key rather than an empty or null date.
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

// The VTODO of the UID without a RECURRENCE-ID in the item's file, or -1.
int seriesOf(const IcsFolderStore::Item &item)
{
    const IcsDocument &document = item.file->document;
    const ReminderRecords::Target target{item.uid, {}};
    const int found = ReminderRecords::todoOf(document, target, QFileInfo(item.file->path).completeBaseName());
    return found >= 0 && document.firstProperty(found, "RECURRENCE-ID") < 0 ? found : -1;
}

// The row of a recurring reminder: its first open occurrence; where none is
// open, the reminder as written (or its own occurrence, where another
// program changed that), when completed ones are asked for.
std::optional<QJsonObject> seriesRow(const IcsFolderStore::Item &series, bool includeCompleted, int *shownOverride)
{
    const IcsDocument &document = series.file->document;
    *shownOverride = -1;
    const ReminderOccurrences occurrences(document, series.component);
    const std::optional<ReminderOccurrences::Occurrence> open = occurrences.firstOpen();
    // Just the component of this copy is changed below. The UID, list and file stay those of the
    // series, so the row keeps the series' id even when it shows an override's texts.
    IcsFolderStore::Item shown = series;
    if (!open) {
        if (!includeCompleted)
            return std::nullopt;
        IcsZoneResolver zones(document);
        // Looks for an override of the occurrence at DTSTART, compared as times and not as text.
        // Without a DTSTART, or without such an override, the series' own VTODO is shown.
        for (const ReminderOccurrences::Override &o : occurrences.overrides())
            if (const int start = document.firstProperty(series.component, "DTSTART"); start >= 0
                && ReminderOccurrences::compare(o.recurrenceId, IcsDateTime::read(document.property(start), zones)) == 0)
                shown.component = *shownOverride = o.component;
        QJsonObject record = ReminderRecords::record(shown);
        // Set by hand because record reads the state of the one VTODO shown, while the row stands
        // for the whole series, which has nothing open here.
        record.insert(QStringLiteral("is_completed"), true);
        return record;
    }
    shown.component = occurrences.sourceOf(*open);
    // The row shows the change made to this occurrence: its own, or a
    // range's that begins with it.
    *shownOverride = open->exact;
    // A range override also covers later occurrences, where it must not count as shown: a range
    // from 5 March with the open occurrence on 5 March is reported, but with the open one on 12
    // March it is not, and rows then lists the override separately.
    for (const ReminderOccurrences::Override &o : occurrences.overrides())
        if (open->exact < 0 && o.component == open->range && ReminderOccurrences::compare(o.recurrenceId, open->recurrenceId) == 0)
            *shownOverride = o.component;
    QJsonObject record = ReminderRecords::record(shown);
    record.insert(QStringLiteral("is_completed"), false);
    // Without an override of its own, the occurrence borrows its VTODO from the series or a range,
    // whose due date belongs to another occurrence. For a daily series written for 1 March and
    // open on 3 March, record gives the due date of 1 March and dueOf replaces it. An exact
    // override already carries its own.
    if (open->exact < 0) {
        const QDateTime due = occurrences.dueOf(*open);
        if (due.isValid()) {
            record.insert(QStringLiteral("due_date"), DateFormatters::iso8601(due));
            record.insert(QStringLiteral("has_due_date"), true);
        }
    }
    return record;
}
}
}

namespace records = reminder_records;

QJsonObject ReminderRecords::record(const IcsFolderStore::Item &item)
{
    const IcsDocument &document = item.file->document;
    const int todo = item.component;
    IcsZoneResolver zones(document);
    const int summary = document.firstProperty(todo, "SUMMARY");
    const int priorityLine = document.firstProperty(todo, "PRIORITY");
    bool numeric = false;
    // A value that isn't a whole number leaves numeric false and the priority becomes 0, as with
    // no PRIORITY line: "5 " gives 5, "high" gives 0.
    const qint64 priority = priorityLine >= 0 ? document.property(priorityLine).value.trimmed().toLongLong(&numeric) : 0;
    QJsonObject record{
        {QStringLiteral("id"), item.uid},
        {QStringLiteral("title"), summary >= 0 ? document.property(summary).text() : QString()},
        {QStringLiteral("list"), item.collection->title},
        {QStringLiteral("list_id"), item.collection->id},
        {QStringLiteral("is_completed"), ReminderOccurrences::isCompleted(document, todo)},
        {QStringLiteral("priority"), numeric ? priority : 0},
    };
    if (const int notes = document.firstProperty(todo, "DESCRIPTION"); notes >= 0)
        record.insert(QStringLiteral("notes"), document.property(notes).text());
    // The raw value is used, not text(), because a URL is not an escaped text value in iCalendar.
    if (const int url = document.firstProperty(todo, "URL"); url >= 0 && !document.property(url).value.isEmpty())
        record.insert(QStringLiteral("url"), QString::fromUtf8(document.property(url).value));
    // The due date: DUE, or DTSTART plus DURATION.
    const QDateTime due = ReminderDueDate::dueOf(document, todo);
    // A DUE that can't be read still counts as having a due date, so has_due_date can be true
    // while due_date is absent.
    record.insert(QStringLiteral("has_due_date"), document.firstProperty(todo, "DUE") >= 0 || due.isValid());
    if (due.isValid())
        record.insert(QStringLiteral("due_date"), DateFormatters::iso8601(due));
    records::insertDate(record, QStringLiteral("completion_date"), document, todo, "COMPLETED", zones);
    records::insertDate(record, QStringLiteral("created"), document, todo, "CREATED", zones);
    records::insertDate(record, QStringLiteral("modified"), document, todo, "LAST-MODIFIED", zones);
    return record;
}

QJsonArray ReminderRecords::rows(const QList<IcsFolderStore::Item> &items, bool includeCompleted)
{
    QJsonArray out;
    // The override each series' row shows, by the series' item: the
    // series comes first in its file or not, so it is worked out once.
    QHash<QPair<const IcsFileSnapshot *, int>, int> shownBySeries;
    // Asks seriesRow with completed ones included, whatever the caller wanted, so that the
    // override standing in for a finished series is found too. The row itself is dropped; what
    // counts is the component left in shown, or -1.
    auto shownOf = [&](const IcsFolderStore::Item &series) {
        const QPair<const IcsFileSnapshot *, int> key(series.file.get(), series.component);
        if (!shownBySeries.contains(key)) {
            int shown = -1;
            records::seriesRow(series, true, &shown);
            shownBySeries.insert(key, shown);
        }
        return shownBySeries.value(key);
    };
    for (const IcsFolderStore::Item &item : items) {
        const IcsDocument &document = item.file->document;
        const bool several = document.calendarChildren("VTODO").size() > 1;
        const bool recurs = document.firstProperty(item.component, "RRULE") >= 0;
        // A changed occurrence alone in its file has no series beside it and is handled as a plain
        // reminder further down, under its bare UID. The same happens when the series found has no
        // RRULE.
        if (several && document.firstProperty(item.component, "RECURRENCE-ID") >= 0) {
            IcsFolderStore::Item series = item;
            series.component = records::seriesOf(item);
            if (series.component >= 0 && document.firstProperty(series.component, "RRULE") >= 0) {
                if (shownOf(series) == item.component)
                    continue; // the series' own row shows it
                if (!includeCompleted && ReminderOccurrences::isCompleted(document, item.component))
                    continue;
                QJsonObject record = ReminderRecords::record(item);
                record.insert(QStringLiteral("id"), rowIdOf(document, item.component, item.uid));
                out.append(record);
                continue;
            }
        }
        // A recurring VTODO that is alone in its file and not completed skips the occurrence work
        // and is listed as written.
        if (recurs && (several || ReminderOccurrences::isCompleted(document, item.component))) {
            int shown = -1;
            if (const std::optional<QJsonObject> row = records::seriesRow(item, includeCompleted, &shown))
                out.append(*row);
            // Stored even when no row came out, so overrides later in the list don't work the
            // series out again.
            shownBySeries.insert({item.file.get(), item.component}, shown);
            continue;
        }
        if (includeCompleted || !ReminderOccurrences::isCompleted(document, item.component))
            out.append(record(item));
    }
    return out;
}

QList<IcsFolderStore::Item> ReminderRecords::find(const IcsFolderStore &store, const QString &id, Target *target)
{
    *target = Target{id, {}};
    // The whole id is tried as a UID first, so a UID that itself contains "#" is found before any
    // splitting.
    QList<IcsFolderStore::Item> found = store.findByUid(id);
    if (!found.isEmpty())
        return found;
    // Splits at the last "#": "a#b#20240305" gives the UID "a#b" and the RECURRENCE-ID "20240305".
    // An id with no "#", or with its only one in front, names no occurrence and ends the search.
    const qsizetype hash = id.lastIndexOf(QLatin1Char('#'));
    if (hash <= 0)
        return {};
    const QString uid = id.left(hash);
    const QByteArray recurrenceId = id.mid(hash + 1).toUtf8();
    found = store.findByUid(uid);
    for (const IcsFolderStore::Item &item : found)
        if (!recurrenceId.isEmpty() && recurrenceIdOf(item.file->document, item.component) == recurrenceId) {
            *target = Target{uid, recurrenceId};
            return found;
        }
    // A changed occurrence whose series went on under a new UID keeps its
    // row's id in the VTODO carried along.
    for (const PimCollection &collection : store.collections()) {
        // Reads the items of one list after another, which is why this comes after both UID
        // lookups have failed.
        QList<IcsFolderStore::Item> all;
        store.items(collection, all);
        for (const IcsFolderStore::Item &item : all) {
            const int kept = item.file->document.firstProperty(item.component, kRowIdName);
            if (kept >= 0 && item.file->document.property(kept).text() == id) {
                *target = Target{item.uid, recurrenceIdOf(item.file->document, item.component)};
                return store.findByUid(item.uid);
            }
        }
    }
    return {};
}

QJsonObject ReminderRecords::recordOf(const QList<IcsFolderStore::Item> &found, const Target &target, const QString &id)
{
    // The list must not be empty, so callers check the result of find first.
    const IcsFolderStore::Item &first = found.first();
    IcsFolderStore::Item item = first;
    item.component = todoOf(first.file->document, target, QFileInfo(first.file->path).completeBaseName());
    if (item.component < 0)
        item.component = first.component;
    const IcsDocument &document = item.file->document;
    // Completed ones are included, so seriesRow always returns a row here and a finished series
    // can still be looked up by its id.
    if (target.recurrenceId.isEmpty() && document.firstProperty(item.component, "RRULE") >= 0
        && document.firstProperty(item.component, "RECURRENCE-ID") < 0) {
        int shown = -1;
        if (const std::optional<QJsonObject> row = records::seriesRow(item, true, &shown))
            return *row;
    }
    QJsonObject record = ReminderRecords::record(item);
    // Puts back the id that was asked for, since record writes the bare UID and would lose the
    // occurrence part or a kept row id.
    record.insert(QStringLiteral("id"), id);
    return record;
}

int ReminderRecords::todoOf(const IcsDocument &document, const Target &target, const QString &fallbackUid)
{
    int found = -1;
    for (int todo : document.calendarChildren("VTODO")) {
        const int line = document.firstProperty(todo, "UID");
        const QString itemUid = line >= 0 ? document.property(line).text() : QString();
        if ((itemUid.isEmpty() ? fallbackUid : itemUid) != target.uid)
            continue;
        const QByteArray recurrenceId = recurrenceIdOf(document, todo);
        if (!target.recurrenceId.isEmpty()) {
            // Compares the bytes as written, not the times: "20240305T090000" and
            // "20240305T090000Z" are different targets. When none matches, the result is -1 and
            // not some other occurrence.
            if (recurrenceId == target.recurrenceId)
                return todo;
            continue;
        }
        if (document.firstProperty(todo, "RECURRENCE-ID") < 0)
            return todo;
        // Remembers the first changed occurrence, returned if no VTODO of this UID lacks a
        // RECURRENCE-ID. The loop goes on because the series may come later in the file.
        if (found < 0)
            found = todo;
    }
    return found;
}

QByteArray ReminderRecords::recurrenceIdOf(const IcsDocument &document, int todo)
{
    const int line = document.firstProperty(todo, "RECURRENCE-ID");
    return line >= 0 ? document.property(line).value.trimmed() : QByteArray();
}

const QByteArray ReminderRecords::kRowIdName = "X-HALVORN-ROW-ID";

QString ReminderRecords::rowIdOf(const IcsDocument &document, int todo, const QString &uid)
{
    // The kept id wins over one built from the present UID, so the row's id survives the move to a
    // new UID. An empty kept value is ignored.
    const int kept = document.firstProperty(todo, kRowIdName);
    if (kept >= 0 && !document.property(kept).text().isEmpty())
        return document.property(kept).text();
    return occurrenceId(uid, recurrenceIdOf(document, todo));
}

QString ReminderRecords::occurrenceId(const QString &uid, const QByteArray &recurrenceId)
{
    // The inverse of the split in find: "abc" and "20240305T090000" give "abc#20240305T090000".
    return uid + QLatin1Char('#') + QString::fromUtf8(recurrenceId);
}
