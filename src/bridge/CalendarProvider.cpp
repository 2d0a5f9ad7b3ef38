/*
 * Answers the calendar commands from a folder of iCalendar files. Each request loads the
 * configuration, checks folder access and opens a store, which is then passed to the method for
 * the command. Range queries collect items from the store, expand them into occurrences and turn
 * these into JSON records, reusing recent results from a process-wide list guarded by a mutex.
 * Creating hands the store a new document with one event, and deleting edits the file's current
 * text through a callback that takes away either one occurrence or everything under the id.
 */
#include "bridge/CalendarProvider.h"

#include "bridge/BridgeConfig.h"
#include "bridge/DateFormatters.h"
#include "bridge/FolderAccess.h"
#include "bridge/IcsFileEditor.h"
#include "bridge/IcsFolderStore.h"
#include "bridge/LocalDay.h"
#include "bridge/BridgeParams.h"

#include <QDir>
#include <QJsonArray>
#include <QUrl>
#include <QUuid>
#include <list>
#include <mutex>

namespace {
const QString kCalendarModule = QStringLiteral("calendar");
// Ranges beyond this many days are refused instead of overflowing dates.
constexpr qint64 maxRangeDays = 36600;

QByteArray utcValue(const QDateTime &instant)
{
    // Converted first so that the literal Z is true: 10:00 at UTC+2 is written as T080000Z.
    return instant.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray dateValue(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// A parameter value, quoted when it holds characters that end a parameter.
QByteArray paramValue(const QByteArray &value)
{
    // A plain name such as Europe/Paris stays bare, while one with a colon would otherwise end the
    // parameter early and turn its rest into the value.
    if (value.contains(':') || value.contains(';') || value.contains(','))
        return '"' + value + '"';
    return value;
}

// The EXDATE line that removes one instance, written as its DTSTART is.
QByteArray exdateLine(const IcsDocument &document, int master, const IcsDateTime &instance)
{
    // Whole-day instances leave here, before the time and the zone are used.
    if (instance.isDate)
        return "EXDATE;VALUE=DATE:" + dateValue(instance.date);
    const QByteArray wall = dateValue(instance.date) + 'T' + instance.time.toString(QStringLiteral("HHmmss")).toLatin1();
    // The wall clock is the one of the instance's own zone, so for UTC the Z alone is enough.
    if (instance.zone->isUtc())
        return "EXDATE:" + wall + 'Z';
    const int start = document.firstProperty(master, "DTSTART");
    // The zone name is copied from the master's DTSTART, so the exception refers to the same zone
    // definition as the series: 09:30 becomes EXDATE;TZID=Europe/Paris:...T093000. Without a TZID
    // the start is a floating time, and the exception is written bare to match it.
    const QByteArray tzid = start >= 0 ? document.property(start).param("TZID") : QByteArray();
    if (tzid.isEmpty())
        return "EXDATE:" + wall;
    return "EXDATE;TZID=" + paramValue(tzid) + ':' + wall;
}
}

namespace {
// Requests run on several worker threads, so both the lookup and the insertion hold this lock for
// their whole length.
std::mutex recentRepliesMutex;
std::list<CalendarProvider::EventsReply> recentReplies; // newest first
constexpr size_t maxRecentReplies = 8;
}

bool CalendarProvider::EventsReply::sameQuestion(const EventsReply &other) const
{
    // The range is part of the question, so a reply kept yesterday no longer matches "today" after
    // midnight. Files are compared as pointers: a file read anew into another snapshot counts as
    // different even when its text is the same.
    return rangeStart == other.rangeStart && rangeEnd == other.rangeEnd && collections == other.collections
        && userEmails == other.userEmails && files == other.files;
}

bool CalendarProvider::recentReply(const EventsReply &question, QJsonArray *events, QJsonArray *skippedEvents)
{
    std::lock_guard lock(recentRepliesMutex);
    for (auto it = recentReplies.begin(); it != recentReplies.end(); ++it) {
        if (it->sameQuestion(question)) {
            *events = it->events;
            *skippedEvents = it->skippedEvents;
            // Relinks the entry at the front without copying it. The list thus stays ordered by
            // last use, and keepReply drops the entry unused for longest.
            recentReplies.splice(recentReplies.begin(), recentReplies, it);
            return true;
        }
    }
    return false;
}

void CalendarProvider::keepReply(EventsReply reply)
{
    std::lock_guard lock(recentRepliesMutex);
    // Added without looking for an equal entry: two threads that both missed on the same question
    // each add theirs, and the spare one ages out. With eight entries held, the ninth pushes out
    // the last.
    recentReplies.push_front(std::move(reply));
    while (recentReplies.size() > maxRecentReplies)
        recentReplies.pop_back();
}

QJsonObject CalendarProvider::eventToDict(const EventOccurrence &occurrence, const QStringList &userEmails)
{
    // The occurrence's item must have both its event and its collection set; neither is checked
    // here.
    const CalendarEvent &event = *occurrence.item.event;
    // Start, end and the two flags come from the occurrence, the title and the other details from
    // the event, so instances of one series differ in their times but share the rest.
    QJsonObject record{
        {QStringLiteral("id"), occurrence.item.uid},
        {QStringLiteral("title"), event.title},
        {QStringLiteral("calendar"), occurrence.item.collection->title},
        {QStringLiteral("calendar_id"), occurrence.item.collection->id},
        {QStringLiteral("start"), DateFormatters::iso8601(occurrence.start)},
        {QStringLiteral("end"), DateFormatters::iso8601(occurrence.end)},
        {QStringLiteral("is_all_day"), occurrence.allDay},
        {QStringLiteral("has_recurrence"), occurrence.recurring},
    };
    // Absent values leave their key out instead of writing null; a note that is present but empty
    // is still written.
    if (event.notes)
        record.insert(QStringLiteral("notes"), *event.notes);
    if (event.location)
        record.insert(QStringLiteral("location"), *event.location);
    if (event.url)
        record.insert(QStringLiteral("url"), *event.url);
    QJsonArray attendees;
    // "is_organizer" is true when the attendee's address is among the user's own. The comparison
    // is exact, and attendee.email is already in lower case.
    for (const CalendarAttendee &attendee : event.attendees)
        attendees.append(QJsonObject{{QStringLiteral("name"), attendee.name},
                                     {QStringLiteral("is_organizer"), userEmails.contains(attendee.email)},
                                     {QStringLiteral("status"), attendee.status}});
    if (!attendees.isEmpty())
        record.insert(QStringLiteral("attendees"), attendees);
    if (!event.status.isEmpty())
        record.insert(QStringLiteral("status"), event.status);
    return record;
}

BridgeResponse CalendarProvider::handle(const QString &cmd, const std::optional<QJsonObject> &params) const
{
    const BridgeConfig config = BridgeConfig::load();
    // Comes before the command is looked at, so without access even an unknown command is answered
    // with the denial. The store's own failure below takes precedence in the same way.
    if (FolderAccess::status(config.calendarsRoot) != FolderAccess::Authorized)
        return BridgeResponse::failure(kCalendarModule, QStringLiteral("Calendar access denied"));

    const IcsFolderStore store(config.calendarsRoot, "VEVENT", config.defaultCalendar);
    if (const QString failure = store.failure(); !failure.isEmpty())
        return BridgeResponse::failure(kCalendarModule, failure);
    const BridgeParams reader(params);
    if (cmd == QLatin1String("calendars"))
        return getCalendars(store);
    if (cmd == QLatin1String("today"))
        return getEvents(store, 0, 0, std::nullopt, config.userEmails);
    // The default stands in for an absent or null "days" only; a value of another kind is refused
    // by the strict reader instead of being replaced by 7.
    if (cmd == QLatin1String("upcoming"))
        return getEvents(store, reader.optionalInteger(QStringLiteral("days")).value_or(7), 0, std::nullopt, config.userEmails);
    if (cmd == QLatin1String("events"))
        return getEvents(store, reader.optionalInteger(QStringLiteral("days_ahead")).value_or(7),
                         reader.optionalInteger(QStringLiteral("days_back")).value_or(0),
                         reader.optionalText(QStringLiteral("calendar")), config.userEmails);
    if (cmd == QLatin1String("get") || cmd == QLatin1String("delete")) {
        const auto id = reader.optionalText(QStringLiteral("id"));
        if (!id)
            return BridgeResponse::failure(kCalendarModule, QStringLiteral("id parameter required"));
        return cmd == QLatin1String("get") ? getEvent(store, *id, config.userEmails) : deleteEvent(store, *id);
    }
    if (cmd == QLatin1String("create"))
        return createEvent(store, reader, config.userEmails);
    return BridgeResponse::failure(kCalendarModule, QStringLiteral("Unknown command: ") + cmd);
}

BridgeResponse CalendarProvider::getCalendars(const IcsFolderStore &store) const
{
    // Null when the store has no default, in which case no calendar is marked as such.
    const PimCollection *fallback = store.defaultCollection();
    QJsonArray calendars;
    for (const PimCollection &collection : store.collections()) {
        calendars.append(QJsonObject{
            {QStringLiteral("id"), collection.id},
            {QStringLiteral("title"), collection.title},
            {QStringLiteral("color"), collection.color.isEmpty() ? QStringLiteral("#888888") : collection.color},
            {QStringLiteral("is_default"), fallback && fallback->id == collection.id},
            {QStringLiteral("is_subscribed"), false},
            {QStringLiteral("is_immutable"), !collection.writable},
        });
    }
    return BridgeResponse::ok(kCalendarModule, QJsonObject{{QStringLiteral("calendars"), calendars},
                                                  {QStringLiteral("count"), calendars.size()}});
}

BridgeResponse CalendarProvider::getEvents(const IcsFolderStore &store, qint64 daysAhead, qint64 daysBack,
                                           const std::optional<QString> &calendarName,
                                           const QStringList &userEmails) const
{
    // Negative counts within the limit are accepted and move the border the other way: days_back
    // -1 starts the range tomorrow.
    if (daysAhead > maxRangeDays || daysAhead < -maxRangeDays || daysBack > maxRangeDays || daysBack < -maxRangeDays)
        return BridgeResponse::failure(kCalendarModule, QStringLiteral("Date range out of bounds"));
    const QDate today = QDate::currentDate();
    // The range covers whole local days with an exclusive end. With 7 ahead and 0 back it runs
    // from the start of today to the start of the eighth day from now, so today and the seven days
    // after it are included; 0 and 0 give today alone. Counting in dates, not in 86400-second
    // steps, keeps both borders at the start of a day across a clock change.
    const QDateTime rangeStart = LocalDay::start(today.addDays(-daysBack));
    const QDateTime rangeEnd = LocalDay::start(today.addDays(daysAhead + 1));

    QList<const PimCollection *> searched;
    if (calendarName)
        if (const PimCollection *match = PimCollection::findByTitle(store.collections(), *calendarName))
            searched.append(match);
    // Also reached when the name matches no calendar: the request then covers all of them instead
    // of failing.
    if (searched.isEmpty())
        for (const PimCollection &collection : store.collections())
            searched.append(&collection);

    QList<IcsFolderStore::Item> items;
    QList<IcsFolderStore::SkippedFile> skippedFiles;
    // No time limit is set on the reading. Files that had to be skipped are gathered over all
    // searched calendars, and either fail the request just below or are listed in the reply.
    for (const PimCollection *collection : searched)
        store.items(*collection, items, QDeadlineTimer(QDeadlineTimer::Forever), &skippedFiles);
    if (const QString failure = IcsFolderStore::failureOf(skippedFiles); !failure.isEmpty())
        return BridgeResponse::failure(kCalendarModule, failure);
    // The same range over the same versions of the same files gives the
    // same records: a repeated request (a screen refreshing) reuses them.
    EventsReply key;
    key.rangeStart = rangeStart;
    key.rangeEnd = rangeEnd;
    key.userEmails = userEmails;
    // The title belongs in the key because the records contain it: after a renaming, a kept reply
    // would show the former name.
    for (const PimCollection *collection : searched)
        key.collections += collection->id + QLatin1Char('\n') + collection->title;
    // Several events of one file add it once, provided their items are neighbours, since only the
    // last entry is compared.
    for (const IcsFolderStore::Item &item : items)
        if (key.files.empty() || key.files.back() != item.file)
            key.files.push_back(item.file);
    QJsonArray events;
    QJsonArray skippedEvents;
    if (!recentReply(key, &events, &skippedEvents)) {
        QList<EventOccurrence> occurrences;
        QList<SkippedEvent> skipped;
        QString error;
        // A failure returns before keepReply, so only complete results are ever reused.
        if (!EventExpander::expand(items, rangeStart, rangeEnd, occurrences, &skipped, &error))
            return BridgeResponse::failure(kCalendarModule, error);
        for (const EventOccurrence &occurrence : occurrences)
            events.append(eventToDict(occurrence, userEmails));
        for (const SkippedEvent &event : skipped)
            skippedEvents.append(QJsonObject{{QStringLiteral("id"), event.id},
                                             {QStringLiteral("title"), event.title},
                                             {QStringLiteral("reason"), event.reason}});
        // The answer is stored in the same object as the question, and must be in place before the
        // object is moved into the list.
        key.events = events;
        key.skippedEvents = skippedEvents;
        keepReply(std::move(key));
    }
    QJsonObject reply{
        {QStringLiteral("events"), events},
        {QStringLiteral("count"), events.size()},
        {QStringLiteral("range"), QJsonObject{{QStringLiteral("start"), DateFormatters::iso8601(rangeStart)},
                                              {QStringLiteral("end"), DateFormatters::iso8601(rangeEnd)}}},
    };
    // What the reply leaves out is said in it, not only in the log.
    if (!skippedEvents.isEmpty())
        reply.insert(QStringLiteral("skipped_events"), skippedEvents);
    // Taken from this request's own reading and not from the kept reply, so a reused answer still
    // names the files skipped now.
    if (!skippedFiles.isEmpty())
        reply.insert(QStringLiteral("skipped_files"), store.describe(skippedFiles));
    return BridgeResponse::ok(kCalendarModule, reply);
}

BridgeResponse CalendarProvider::getEvent(const IcsFolderStore &store, const QString &id,
                                          const QStringList &userEmails) const
{
    // One id can bring several items, a series and its overrides for example. A single one that
    // cannot be placed in time refuses the whole answer, before a record is built from the list.
    const QList<IcsFolderStore::Item> found = store.findByUid(id);
    if (found.isEmpty())
        return BridgeResponse::failure(kCalendarModule, QStringLiteral("Event not found: ") + id);
    for (const IcsFolderStore::Item &item : found)
        if (item.event && !item.event->problem.isEmpty())
            return BridgeResponse::failure(kCalendarModule, QStringLiteral("Event %1 cannot be read: %2")
                                                                .arg(id, item.event->problem));
    return BridgeResponse::ok(kCalendarModule, eventToDict(EventExpander::stored(found), userEmails));
}

BridgeResponse CalendarProvider::createEvent(const IcsFolderStore &store, const ParamReader &params,
                                             const QStringList &userEmails) const
{
    const auto title = params.optionalText(QStringLiteral("title"));
    if (!title || title->isEmpty())
        return BridgeResponse::failure(kCalendarModule, QStringLiteral("title parameter required"));
    const auto startText = params.optionalText(QStringLiteral("start"));
    // A start that cannot be parsed is answered like a missing one.
    const auto start = startText ? DateFormatters::parseCalendarDate(*startText) : std::nullopt;
    if (!start)
        return BridgeResponse::failure(kCalendarModule, QStringLiteral("start parameter required (ISO8601)"));
    const auto endText = params.optionalText(QStringLiteral("end"));
    std::optional<QDateTime> end = endText ? DateFormatters::parseCalendarDate(*endText) : std::nullopt;
    // A missing or unreadable end means one hour. Since this default is later than the start, the
    // refusal below, which prints endText, is reached only with an end the caller wrote.
    if (!end)
        end = start->addSecs(3600);
    // A local start the clock skips (in the hour a spring change leaves out)
    // is read as the same time after the change, so an end written after it
    // may come out no later than it: the event keeps the length the caller
    // wrote instead.
    if (*end <= *start && endText) {
        // If clocks go from 02:00 to 03:00, a start of 02:30 is read as 03:30 while an end of
        // 03:00 stays. The written times are 1800 seconds apart, so the end becomes 04:00. When
        // the written end is not later either, nothing changes and the check below decides.
        const auto wallStart = DateFormatters::calendarWallClock(*startText);
        const auto wallEnd = DateFormatters::calendarWallClock(*endText);
        if (wallStart && wallEnd && *wallStart < *wallEnd)
            end = start->addSecs(wallStart->secsTo(*wallEnd));
    }
    // An end before the start would make a file other readers refuse; the
    // caller meant something else, and is told so.
    if (*end < *start)
        return BridgeResponse::failure(kCalendarModule, QStringLiteral("Failed to save: the end %1 lies before the start %2")
                                                            .arg(*endText, *startText));
    const bool allDay = params.optionalFlag(QStringLiteral("all_day")).value_or(false);

    // The calendar: an exact "calendar_id" first, then the first title
    // matching "calendar" ignoring case, then the default calendar.
    const PimCollection *calendar = nullptr;
    // Each step runs only while calendar is still null, so an id or a title that matches nothing
    // falls through to the next choice.
    if (const auto id = params.optionalText(QStringLiteral("calendar_id")))
        calendar = PimCollection::findById(store.collections(), *id);
    if (!calendar)
        if (const auto name = params.optionalText(QStringLiteral("calendar")))
            calendar = PimCollection::findByTitle(store.collections(), *name);
    if (!calendar)
        calendar = store.defaultCollection();
    if (!calendar)
        return BridgeResponse::failure(kCalendarModule, QStringLiteral("Failed to save: No calendar has been set."));

    // Used both inside the event and as the id given to addItem, so the two must stay the same
    // string.
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray now = utcValue(QDateTime::currentDateTimeUtc());
    // Text values are escaped because commas, semicolons, backslashes and line breaks have a
    // meaning of their own in iCalendar. The title is also reduced to one line first.
    QList<QByteArray> lines{
        "BEGIN:VEVENT",
        "UID:" + IcsProperty::escapeText(uid),
        "DTSTAMP:" + now,
        "CREATED:" + now,
        "LAST-MODIFIED:" + now,
        "SUMMARY:" + IcsProperty::escapeText(IcsProperty::oneLineText(*title)),
    };
    if (allDay) {
        // All-day events are the user's local calendar days, the end exclusive.
        const QDate first = start->toLocalTime().date();
        // The caller's end day is included: 5 to 7 March is written with DTEND 8 March, and 5 to 5
        // March with DTEND 6 March. The maximum keeps the last day from falling before the first.
        const QDate last = std::max(first, end->toLocalTime().date());
        lines.append("DTSTART;VALUE=DATE:" + dateValue(first));
        lines.append("DTEND;VALUE=DATE:" + dateValue(last.addDays(1)));
    } else {
        // Times in UTC need no time zone definition in the new file.
        lines.append("DTSTART:" + utcValue(*start));
        // DTEND must be later than DTSTART: an event of no length has none.
        if (*end > *start)
            lines.append("DTEND:" + utcValue(*end));
    }

    std::optional<QString> notes = params.optionalText(QStringLiteral("notes"));
    if (const auto location = params.optionalText(QStringLiteral("location")))
        lines.append("LOCATION:" + IcsProperty::escapeText(*location));
    if (const auto url = params.optionalText(QStringLiteral("url"))) {
        // An empty or invalid address is left out and the event is still created. The full
        // encoding turns characters outside ASCII into escapes.
        const QUrl parsed(*url, QUrl::StrictMode);
        if (!url->isEmpty() && parsed.isValid())
            lines.append("URL:" + parsed.toString(QUrl::FullyEncoded).toUtf8());
    }
    // Invitees become text in the description, not ATTENDEE lines, so the event's record does not
    // list them as attendees. Notes "Agenda" with invitees A and B give "Agenda", an empty line
    // and "Invitees: A, B". This is why DESCRIPTION is added only afterwards.
    if (const auto invitees = params.optionalTextList(QStringLiteral("invitees")); invitees && !invitees->isEmpty()) {
        const QString line = QStringLiteral("Invitees: ") + invitees->join(QStringLiteral(", "));
        notes = notes && !notes->isEmpty() ? *notes + QStringLiteral("\n\n") + line : line;
    }
    if (notes)
        lines.append("DESCRIPTION:" + IcsProperty::escapeText(*notes));
    lines.append("END:VEVENT");

    // Filled in by addItem; the reply is built from it and not from the parameters.
    IcsFolderStore::Item written;
    QString error;
    IcsDocument document = IcsDocument::newCalendar();
    document.addToCalendar(lines);
    if (!store.addItem(*calendar, document.toBytes(), uid, &written, &error))
        return BridgeResponse::failure(kCalendarModule, QStringLiteral("Failed to save: ") + error);
    return BridgeResponse::ok(kCalendarModule, eventToDict(EventExpander::stored({written}), userEmails));
}

BridgeResponse CalendarProvider::deleteEvent(const IcsFolderStore &store, const QString &id) const
{
    const QList<IcsFolderStore::Item> found = store.findByUid(id);
    if (found.isEmpty())
        return BridgeResponse::failure(kCalendarModule, QStringLiteral("Event not found: ") + id);
    // The edit is confined to the file of the first match.
    const QString path = found.first().file->path;
    // Set inside the callback and read after the edit, so that an event that is gone is reported
    // in its own words and other failures get the "Failed to delete: " prefix.
    bool missing = false;
    // The change is worked out on the file's text as it is when written:
    // a single event goes with its overrides; of a series, only the first
    // remaining occurrence goes (an EXDATE, and its override if it has one).
    auto change = [&](IcsDocument &document, QString *error) {
        // Parsed again from the text being edited, because the file may have changed since
        // findByUid read it. The component indexes used below must belong to this document, not to
        // the earlier snapshot.
        const IcsFileSnapshot fresh = IcsFileSnapshot::fromBytes(path, document.toBytes(), {});
        // The items point into fresh.events, so the snapshot has to outlive this list and the
        // series made from it.
        QList<IcsFolderStore::Item> all;
        for (const CalendarEvent &event : fresh.events)
            if (event.uid == id)
                all.append({found.first().collection, nullptr, event.component, event.uid, &event});
        const EventExpander::Series series = EventExpander::seriesOf(all);
        const IcsFolderStore::Item *master = series.master;
        const QList<IcsFolderStore::Item> &overrides = series.overrides;
        // Reached when the event vanished between the lookup and this edit.
        if (all.isEmpty()) {
            missing = true;
            *error = QStringLiteral("Event not found: ") + id;
            return false;
        }
        // Without a master, or with one that does not recur, there is no single occurrence to take
        // out, and everything under the id is removed below.
        if (master && master->event->recurs()) {
            if (const auto first = EventExpander::firstInstance(*master, overrides)) {
                if (first->override)
                    document.removeComponent(first->override->component);
                // EXDATE has to name the slot the series itself produces, hence original: if an
                // override moved a 09:00 instance to 11:00, the exception still says 09:00.
                document.addProperty(master->component, exdateLine(document, master->component, first->original));
                // A series without another instance goes as a whole.
                const IcsFileSnapshot after = IcsFileSnapshot::fromBytes(path, document.toBytes(), {});
                // The changed text is parsed once more so that the new exception counts. A rule
                // with COUNT=3 and two earlier exceptions has no instance left after this one; the
                // loop then ends without returning, and the whole series is removed. Overrides are
                // passed over, since the question is whether the series itself still yields
                // anything.
                for (const CalendarEvent &event : after.events) {
                    if (event.uid != id || event.isOverride)
                        continue;
                    const IcsFolderStore::Item left{master->collection, nullptr, event.component, id, &event};
                    if (EventExpander::firstInstance(left, {}))
                        return true;
                }
            }
        }
        // Takes the master and its overrides together, so no override is left behind without its
        // series. The indexes were read before the first removal, so this relies on
        // removeComponent leaving the other indexes valid.
        for (const IcsFolderStore::Item &item : all)
            document.removeComponent(item.component);
        return true;
    };
    QString error;
    if (IcsFileEditor::edit(path, change, true, &error, store.root()) == IcsFileEditor::Outcome::Failed)
        return BridgeResponse::failure(kCalendarModule, missing ? error : QStringLiteral("Failed to delete: ") + error);
    return BridgeResponse::ok(kCalendarModule, QJsonObject{{QStringLiteral("deleted"), true}, {QStringLiteral("id"), id}});
}
