/*
 * Turns the edited form into requests and sends them. changedFields compares the form with the
 * loaded task, conflicts adds the task as it is on disk, and plan builds the ordered steps for
 * what differs. run sends those steps one by one and stops at the first that fails, so the order
 * in plan decides what is already written by then. afterSteps works out the task as the finished
 * steps leave it, without asking again. Both sides of a comparison go through the same conversion
 * to form values, which keeps mere differences of notation from looking like edits.
 */
#include "clarify/TaskEditorSave.h"

#include "clarify/TaskEditorData.h"
#include "data/BridgeClient.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "data/InfoLog.h"
#include "data/SafeDateParser.h"

#include <QJsonArray>
#include <QVariant>

namespace {

using Kind = TaskEditorSave::Step::Kind;

QString editorLog(const QString &text)
{
    return QStringLiteral("[UniversalTaskEditor] ") + text;
}

// The date to send for one of the task's dates, or none when it is to stay
// as it is: "" removes it, a day (with the task's time of day, if it had
// one) sets it.
std::optional<QString> editorChangedDate(const std::optional<QDateTime> &loaded, bool loadedHasTime, bool has,
                                   const QDate &day)
{
    // The two results differ: an optional holding empty text asks for the date to be removed,
    // while no value means there was none to remove and nothing is sent.
    if (!has)
        return loaded ? std::optional<QString>(QString()) : std::nullopt;
    // Only the day is compared, because the form does not edit the time; picking the same day
    // again sends nothing.
    if (loaded && UniversalTaskItem::localDay(*loaded) == day)
        return std::nullopt;
    // A date on the 5th at 14:30 moved to the 7th is sent as the 7th with 14:30; one without a
    // time of day is sent as the day alone.
    return TaskEditorSave::dateText(day, UniversalTaskItem::localTime(loaded, loadedHasTime));
}

// The WAITING_FOR value the form stands for: the person while the task
// waits, nothing otherwise.
QString waitingValue(const TaskEditorFields &f)
{
    // Because the state is part of this value, moving a task out of WAITING counts as a change of
    // the person too, and plan then sends an empty WAITING_FOR.
    return f.state == QLatin1String("WAITING") && !f.waitingFor.isEmpty() ? f.waitingFor : QString();
}

QString dayValue(bool has, const QDate &day)
{
    // A day picked while its date is switched off is ignored, so it does not count as an edit.
    return has ? day.toString(Qt::ISODate) : QString();
}

// Each field of the form the editor can change, as one comparable value.
// The repetition is compared through its properties.
QMap<QString, QVariant> fieldValues(const TaskEditorFields &f)
{
    // The keys are the names changedFields and conflicts return and plan looks for, so they must
    // be spelled alike there. An unset effort and an empty one compare as equal. The repetition is
    // not in the map; it is handled apart under the name "repeat".
    return {
        {QStringLiteral("title"), f.title},
        {QStringLiteral("description"), f.description},
        {QStringLiteral("state"), f.state},
        {QStringLiteral("focus"), f.isFocus},
        {QStringLiteral("tags"), f.selectedTags},
        {QStringLiteral("effort"), f.effort.value_or(QString())},
        {QStringLiteral("waitingFor"), waitingValue(f)},
        {QStringLiteral("scheduled"), dayValue(f.hasScheduled, f.scheduled)},
        {QStringLiteral("deadline"), dayValue(f.hasDeadline, f.deadline)},
        {QStringLiteral("project"), f.projectId},
        {QStringLiteral("area"), f.selectedAreaId},
    };
}

const QStringList recurrenceKeys{QStringLiteral("RECUR"), QStringLiteral("RECUR_FROM"), QStringLiteral("RECUR_DAY"),
                                 QStringLiteral("RECUR_INTERVAL")};

QMap<QString, QString> recurrenceOf(const QJsonObject &properties)
{
    QMap<QString, QString> values;
    // A missing property, or one that is not a string, becomes empty text.
    for (const QString &key : recurrenceKeys)
        values.insert(key, properties.value(key).toString());
    return values;
}

// Alike when every repetition property has the same value (a missing one
// counts as empty).
bool sameRecurrence(const QMap<QString, QString> &a, const QMap<QString, QString> &b)
{
    for (const QString &key : recurrenceKeys) {
        if (a.value(key) != b.value(key))
            return false;
    }
    return true;
}

TaskEditorFields loadedFields(const UniversalTaskItem &task)
{
    // Uses the same conversion that fills the form, so a tag listed twice in the heading is
    // already reduced to one on this side and does not show up as an edit.
    return TaskEditorFields::fromTask(task, TaskEditorData::effortOf(task.properties));
}

} // namespace

QString TaskEditorSave::dateText(const QDate &day, const std::optional<QTime> &time)
{
    QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    if (time)
        text += QLatin1Char(' ') + time->toString(QStringLiteral("HH:mm"));
    return text;
}

std::optional<QJsonObject> TaskEditorSave::calendarEventParams(const QString &taskId, const TaskEditorFields &f,
                                                               const QList<CalendarInfo> &calendars)
{
    if (!f.createCalendarEvent || f.selectedCalendarId.isEmpty() || !(f.hasScheduled || f.hasDeadline))
        return std::nullopt;
    const CalendarInfo *calendar = nullptr;
    // The loop variable has to be a reference: the pointer taken from it is used after the loop
    // and must point into the caller's list, not at a copy. An id that is no longer in the list
    // gives no event.
    for (const CalendarInfo &c : calendars) {
        if (c.id == f.selectedCalendarId) {
            calendar = &c;
            break;
        }
    }
    if (!calendar)
        return std::nullopt;
    // The scheduled day wins when both dates are on.
    const QDate day = f.hasScheduled ? f.scheduled : f.deadline;
    QJsonObject params{{QStringLiteral("title"), f.title},
                       {QStringLiteral("calendar"), calendar->title},
                       {QStringLiteral("calendar_id"), calendar->id},
                       {QStringLiteral("notes"), QStringLiteral("Task: ") + taskId}};
    if (f.eventDuration == 0) {
        // An all-day event is the calendar day itself; halvorn-bridge writes
        // it as a date that ends on the next day.
        const QString text = dateText(day, std::nullopt);
        params.insert(QStringLiteral("start"), text);
        params.insert(QStringLiteral("end"), text);
        params.insert(QStringLiteral("all_day"), true);
    } else {
        // The time is rebuilt from hour and minute, which drops seconds, so the event starts on a
        // full minute.
        const QDateTime start =
            SafeDateParser::localMoment(day, QTime(f.eventTime.hour(), f.eventTime.minute()));
        params.insert(QStringLiteral("start"), SafeDateParser::string(start));
        // The duration is widened before it is multiplied, so the seconds cannot overflow an int.
        // A start at 09:00 with 90 minutes adds 5400 seconds and normally ends at 10:30.
        params.insert(QStringLiteral("end"), SafeDateParser::string(start.addSecs(qint64(f.eventDuration) * 60)));
        params.insert(QStringLiteral("all_day"), false);
    }
    return params;
}

QStringList TaskEditorSave::changedFields(const UniversalTaskItem &task, const TaskEditorFields &f)
{
    const QMap<QString, QVariant> loaded = fieldValues(loadedFields(task));
    const QMap<QString, QVariant> edited = fieldValues(f);
    QStringList changed;
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        // An empty project or area in the form means "leave it".
        const bool leaves = (it.key() == QLatin1String("project") || it.key() == QLatin1String("area"))
                            && it.value().toString().isEmpty();
        if (!leaves && it.value() != loaded.value(it.key()))
            changed.append(it.key());
    }
    // An edit that ends at the values the task already has is not listed, even though
    // changedRecurrence is set.
    if (f.changedRecurrence && !sameRecurrence(*f.changedRecurrence, recurrenceOf(task.properties)))
        changed.append(QStringLiteral("repeat"));
    return changed;
}

QStringList TaskEditorSave::conflicts(const UniversalTaskItem &loaded, const UniversalTaskItem &onDisk,
                                      const TaskEditorFields &f)
{
    const QMap<QString, QVariant> before = fieldValues(loadedFields(loaded));
    const QMap<QString, QVariant> now = fieldValues(loadedFields(onDisk));
    const QMap<QString, QVariant> edited = fieldValues(f);
    QStringList clashes;
    // Only fields the user changed can clash; what another program changed elsewhere is left to
    // stand.
    for (const QString &field : changedFields(loaded, f)) {
        if (field == QLatin1String("repeat")) {
            // changedRecurrence holds a value here, because changedFields lists "repeat" only when
            // it does.
            const auto diskRepeat = recurrenceOf(onDisk.properties);
            if (!sameRecurrence(diskRepeat, recurrenceOf(loaded.properties))
                && !sameRecurrence(diskRepeat, *f.changedRecurrence))
                clashes.append(field);
            continue;
        }
        // Changed on disk too, and to something else than the user chose.
        if (now.value(field) != before.value(field) && now.value(field) != edited.value(field))
            clashes.append(field);
    }
    return clashes;
}

std::optional<UniversalTaskItem> TaskEditorSave::reread(const QString &taskId, bool *answered)
{
    // A read, not one of the save's writes (see HalvornWriteScope::Outside).
    const HalvornWriteScope::Outside read;
    const auto tasks = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"));
    // This lets a caller tell a request that failed from a task that is gone, since both return no
    // value. The pointer may be null when that does not matter.
    if (answered)
        *answered = tasks.has_value();
    if (!tasks)
        return std::nullopt;
    const auto row = TaskEditorData::findTaskRow(*tasks, taskId);
    if (!row)
        return std::nullopt;
    return UniversalTaskItem::fromJson(*row);
}

QList<TaskEditorSave::Step> TaskEditorSave::plan(const UniversalTaskItem &task, const TaskEditorFields &f,
                                                 const QList<CalendarInfo> &calendars)
{
    QList<Step> steps;
    const QStringList changed = changedFields(task, f);
    const QJsonObject withId{{QStringLiteral("task_id"), task.taskId}};
    const bool finishing = f.state == QLatin1String("DONE") || f.state == QLatin1String("CANCELLED");
    // Finishing a task has its own command and goes first. A task that already had this state gets
    // no such step, so saving another edit of a done task does not complete it again.
    if (finishing && f.state != task.state) {
        const bool done = f.state == QLatin1String("DONE");
        steps.append(Step{done ? Kind::complete : Kind::cancel, QStringLiteral("gtd"),
                          done ? QStringLiteral("complete") : QStringLiteral("cancel"), withId});
    }

    // Only what the user changed: a field another program changed meanwhile
    // and the user left alone stays as that program wrote it.
    QJsonObject update = withId;
    if (changed.contains(QStringLiteral("title")))
        update.insert(QStringLiteral("title"), f.title);
    if (changed.contains(QStringLiteral("description")))
        update.insert(QStringLiteral("description"), f.description);
    // A finishing state is left out, as the step above has already sent it.
    if (!finishing && f.state != task.state)
        update.insert(QStringLiteral("state"), f.state);
    if (changed.contains(QStringLiteral("focus")))
        update.insert(QStringLiteral("focus"), f.isFocus ? QStringLiteral("t") : QString());
    if (changed.contains(QStringLiteral("tags")))
        update.insert(QStringLiteral("tags"), QJsonArray::fromStringList(f.selectedTags));
    QJsonObject props;
    if (changed.contains(QStringLiteral("effort")))
        props.insert(QStringLiteral("Effort"), f.effort.value_or(QString()));
    if (changed.contains(QStringLiteral("waitingFor")))
        props.insert(QStringLiteral("WAITING_FOR"), waitingValue(f));
    // All four keys are sent, with empty text for those the edited repetition lacks. Going from
    // weekly to daily therefore clears RECUR_DAY, and switching the repetition off clears all of
    // them.
    if (f.changedRecurrence) {
        for (const QString &key : recurrenceKeys)
            props.insert(key, f.changedRecurrence->value(key));
    }
    if (!props.isEmpty())
        update.insert(QStringLiteral("props"), props);
    if (const auto s = editorChangedDate(task.scheduled, task.scheduledHasTime, f.hasScheduled, f.scheduled))
        update.insert(QStringLiteral("scheduled"), *s);
    if (const auto d = editorChangedDate(task.deadline, task.deadlineHasTime, f.hasDeadline, f.deadline))
        update.insert(QStringLiteral("deadline"), *d);
    // The object starts with task_id alone, so a size of 1 means there is nothing to update and no
    // request is made.
    if (update.size() > 1)
        steps.append(Step{Kind::update, QStringLiteral("gtd"), QStringLiteral("update"), update});

    // The move to a project is a step of its own, although it uses the same command, so that run
    // can announce it as a move and afterSteps can tell whether it happened.
    if (!f.projectId.isEmpty() && f.projectId != task.projectId) {
        QJsonObject project = withId;
        project.insert(QStringLiteral("project_id"), f.projectId);
        steps.append(Step{Kind::project, QStringLiteral("gtd"), QStringLiteral("update"), project});
    }
    if (!f.selectedAreaId.isEmpty() && f.selectedAreaId != task.areaId) {
        QJsonObject area = withId;
        area.insert(QStringLiteral("area_id"), f.selectedAreaId);
        steps.append(Step{Kind::area, QStringLiteral("gtd"), QStringLiteral("refile_to_area"), area});
    }
    // The event comes last, so it is created only once every change to the task has gone through.
    if (const auto event = calendarEventParams(task.taskId, f, calendars))
        steps.append(Step{Kind::calendarEvent, QStringLiteral("calendar"), QStringLiteral("create"), *event});
    return steps;
}

TaskEditorSave::Result TaskEditorSave::run(const QString &taskId, const QList<Step> &steps)
{
    Result result;
    for (const Step &step : steps) {
        bool ok = false;
        if (step.kind == Kind::calendarEvent) {
            const auto reply = BridgeClient::query(step.module, step.cmd, step.params);
            // Both no reply and a reply without a true "success" count as failure.
            ok = reply && reply->value(QStringLiteral("success")).toBool();
            if (!ok) {
                result.bridgeError = reply ? reply->value(QStringLiteral("error")).toString() : QString();
                InfoLog::log(QStringLiteral("[TaskEditor] Failed to create calendar event for task: ") + taskId);
            } else {
                InfoLog::log(QStringLiteral("[TaskEditor] Calendar event created successfully for task: ") + taskId);
            }
        } else {
            // Starts as a plain update; the branches below replace it where the step completes the
            // task or moves it. A move names its target, either the project or the area, and
            // leaves the other unset.
            GTDChangeInfo info{GTDChangeType::taskUpdated, taskId, std::nullopt, std::nullopt};
            if (step.kind == Kind::complete)
                info.type = GTDChangeType::taskCompleted;
            else if (step.kind == Kind::project)
                info = GTDChangeInfo{GTDChangeType::taskMoved, taskId, step.params.value(QStringLiteral("project_id")).toString(), std::nullopt};
            else if (step.kind == Kind::area)
                info = GTDChangeInfo{GTDChangeType::taskMoved, taskId, std::nullopt, step.params.value(QStringLiteral("area_id")).toString()};
            ok = GTDOps::shared().sendTaskRequest(step.cmd, step.params, info);
        }
        // Later steps are not tried, and those already done are not undone.
        if (!ok) {
            result.failedStep = step.kind;
            InfoLog::log(editorLog(QStringLiteral("save stopped: ") + step.cmd + QStringLiteral(" failed for ") + taskId));
            return result;
        }
        // As the loop ends at the first failure, the steps counted here are the leading ones of
        // the list.
        ++result.succeeded;
    }
    // Reached when no step failed, which includes an empty list: saving without changes succeeds.
    result.ok = true;
    InfoLog::log(editorLog(QStringLiteral("saveTask done: ") + taskId));
    return result;
}

UniversalTaskItem TaskEditorSave::afterSteps(UniversalTaskItem task, const TaskEditorFields &f, const QList<Step> &done)
{
    auto movedDate = [](std::optional<QDateTime> &date, bool hasTime, bool has, const QDate &day) {
        if (!has) {
            date.reset();
            return;
        }
        // The time is read before the date is overwritten, so a moved date keeps it; a date
        // without a time of day becomes local midnight. The result is converted to UTC at the end.
        const auto time = UniversalTaskItem::localTime(date, hasTime).value_or(QTime(0, 0));
        date = SafeDateParser::localMoment(day, time).toUTC();
    };
    for (const Step &step : done) {
        switch (step.kind) {
        case Kind::complete:
        case Kind::cancel:
            task.state = f.state;
            break;
        case Kind::update:
            // The update may have carried fewer fields than are copied here. A title or
            // description left out of it is the same in the form as in the task, so copying it
            // alters nothing.
            task.title = f.title;
            task.description = f.description;
            task.state = f.state;
            task.isFocus = f.isFocus;
            task.tags = f.selectedTags;
            movedDate(task.scheduled, task.scheduledHasTime, f.hasScheduled, f.scheduled);
            movedDate(task.deadline, task.deadlineHasTime, f.hasDeadline, f.deadline);
            break;
        case Kind::project:
            task.projectId = f.projectId;
            break;
        case Kind::area:
            task.areaId = f.selectedAreaId;
            break;
        // An event lives in the calendar and leaves the task's own fields as they are.
        case Kind::calendarEvent:
            break;
        }
    }
    return task;
}
