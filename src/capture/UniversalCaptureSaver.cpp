/*
 * Turns a UniversalCaptureInput into up to three requests, sent in order: create the item, update
 * it with what the create call does not take, and create a calendar event. The last two need the
 * id the first one returns, so save stops when there is none. followUpUpdate and calendarEvent
 * send nothing themselves; they build the parameters, or return nullopt when no request is needed.
 */
#include "capture/UniversalCaptureSaver.h"

#include "capture/CaptureText.h"
#include "data/BridgeClient.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/SafeDateParser.h"

#include <QJsonArray>
#include <QTimeZone>

#include <algorithm>

namespace {

// A QSet has no dependable order; sorting gives the same request for the same tags.
QStringList universalSortedTags(const QSet<QString> &tags)
{
    QStringList list(tags.begin(), tags.end());
    std::sort(list.begin(), list.end());
    return list;
}

// An empty field is passed on as absent instead of as an empty string.
std::optional<QString> universalNonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

UniversalCaptureSaver::Result UniversalCaptureSaver::save(const UniversalCaptureInput &input)
{
    Result result;
    const QString title = CaptureText::foldedTitle(input.title);
    if (input.isProject) {
        result.id = GTDOps::shared().createProject(
            title, input.areaId, universalNonEmpty(input.outcome), universalNonEmpty(input.description),
            input.hasDeadline ? std::optional<QDateTime>(input.deadline) : std::nullopt);
    } else {
        const QStringList tags = universalSortedTags(input.tags);
        result.id = GTDOps::shared().createTask(
            title, input.state, universalNonEmpty(input.areaId), universalNonEmpty(input.projectId),
            universalNonEmpty(input.outcome),
            input.hasScheduled ? std::optional<QDateTime>(input.scheduled) : std::nullopt,
            input.hasDeadline ? std::optional<QDateTime>(input.deadline) : std::nullopt,
            tags.isEmpty() ? std::nullopt : std::optional<QStringList>(tags), std::nullopt);
    }
    if (!result.id)
        return result;

    // The item exists now; a refused follow-up only loses its extras.
    if (const auto update = followUpUpdate(input, *result.id))
        HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("update"), *update);

    if (const auto event = calendarEvent(input, *result.id)) {
        const auto reply = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("create"), *event);
        // No reply, a missing key or a value that is not a boolean, such as the string "true", all
        // count as not created.
        const QJsonValue success = reply ? reply->value(QStringLiteral("success")) : QJsonValue();
        result.eventCreated = success.isBool() && success.toBool();
    }
    return result;
}

std::optional<QJsonObject> UniversalCaptureSaver::followUpUpdate(const UniversalCaptureInput &input, const QString &id)
{
    QJsonObject props;
    QJsonObject params{{QStringLiteral("task_id"), id}};
    if (input.isProject) {
        if (input.isEvergreen)
            props.insert(QStringLiteral("EVERGREEN"), QStringLiteral("t"));
        // A project is created from its title, area, outcome, description
        // and deadline; what else the form shows travels here.
        const QStringList tags = universalSortedTags(input.tags);
        if (!tags.isEmpty())
            params.insert(QStringLiteral("tags"), QJsonArray::fromStringList(tags));
        if (input.hasScheduled)
            params.insert(QStringLiteral("scheduled"), SafeDateParser::localDayString(input.scheduled));
    } else if (input.effort) {
        props.insert(QStringLiteral("Effort"), *input.effort);
    }
    if (input.repeat.enabled) {
        const auto recur = input.repeat.toProperties();
        for (auto it = recur.constBegin(); it != recur.constEnd(); ++it)
            props.insert(it.key(), it.value());
    }
    if (input.isFocus)
        params.insert(QStringLiteral("focus"), true);
    if (!props.isEmpty())
        params.insert(QStringLiteral("props"), props);
    // task_id is always present, so a size of 1 means no extras. A task with just an effort has
    // task_id and props, size 2, and is sent.
    if (params.size() == 1)
        return std::nullopt;
    return params;
}

std::optional<QJsonObject> UniversalCaptureSaver::calendarEvent(const UniversalCaptureInput &input, const QString &id)
{
    if (!input.createCalendarEvent || input.calendarId.isEmpty() || !(input.hasScheduled || input.hasDeadline))
        return std::nullopt;
    const auto calendar = std::find_if(input.calendars.begin(), input.calendars.end(),
                                       [&](const CalendarInfo &c) { return c.id == input.calendarId; });
    // The defer date wins when both are set: deferred to the 3rd and due on the 10th, the event
    // falls on the 3rd.
    const QDateTime base = (input.hasScheduled ? input.scheduled : input.deadline).toLocalTime();
    const bool allDay = input.eventDuration == 0;
    // An all-day event is its day: halvorn-bridge writes the local date of
    // the start, ending the next day.
    QDateTime start(base.date(), allDay ? QTime(0, 0) : QTime(input.eventTime.hour(), input.eventTime.minute()),
                    base.timeZone());
    // A clock time skipped by a daylight saving change may give no valid start; the item's own
    // date and time then stand in.
    if (!start.isValid())
        start = base;
    // From 9:00, a duration of 60 adds 3600 seconds and ends at 10:00. The cast comes before the
    // multiplication, so the product cannot overflow an int.
    const QDateTime end = allDay ? start : start.addSecs(qint64(input.eventDuration) * 60);
    // Sent in UTC: 9:00 in a zone two hours ahead becomes 07:00:00Z.
    auto iso = [](const QDateTime &moment) { return moment.toUTC().toString(Qt::ISODate); };
    QJsonObject params{
        {QStringLiteral("title"), CaptureText::foldedTitle(input.title)},
        {QStringLiteral("calendar_id"), input.calendarId},
        {QStringLiteral("start"), iso(start)},
        {QStringLiteral("end"), iso(end)},
        {QStringLiteral("all_day"), allDay},
        {QStringLiteral("notes"), QStringLiteral("Task: ") + id},
    };
    // The title is added only when the id is found in the list; otherwise calendar_id alone names
    // the calendar.
    if (calendar != input.calendars.end())
        params.insert(QStringLiteral("calendar"), calendar->title);
    return params;
}
