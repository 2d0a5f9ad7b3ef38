/*
 * Holds the choices made in the scheduling popover and turns them into request parameters; sending
 * them is left to the caller. The load and apply methods fill in stored or suggested values, the
 * pick methods change them, and canApply and the params methods read the outcome. Changes are
 * detected against m_input and against the repetition kept in the m_loaded members.
 * loadCurrentValues belongs before applyProjectAnalysis, because it resets the dates the analysis
 * may have suggested.
 */
#include "clarify/SchedulerState.h"

#include "base/DateText.h"
#include "base/L.h"
#include "data/RepeatSettings.h"
#include "data/SafeDateParser.h"

#include <QLocale>

#include <algorithm>

namespace {

// The position is the weekday number used in repeatWeekdays, with Sunday as 0, and the word is
// what RECUR_DAY holds. Reordering the list would change the meaning of both.
const char *const kSchedulerWeekdays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

QString schedulerFrequencyWord(RecurrenceFrequency f)
{
    return recurrenceFrequencyRawValue(f).toLower();
}

} // namespace

SchedulerState::SchedulerState(Input input, const QDateTime &now)
    : m_input(std::move(input))
    , m_today(now.date())
{
    deferDate = now.date();
    dueDate = now.date();
}

QStringList SchedulerState::taskStates()
{
    return {QStringLiteral("TODO"), QStringLiteral("NEXT"), QStringLiteral("WAITING"), QStringLiteral("SOMEDAY")};
}

bool SchedulerState::isProject() const
{
    // Either sign is enough, so an object passed in as a task still counts as a project when its
    // state is PROJECT.
    return m_input.objectType == SchedulableType::project || m_input.objectState == QLatin1String("PROJECT");
}

bool SchedulerState::canApply() const
{
    // A NEXT task needs a defer date, and this outranks the checks below: even a changed
    // repetition cannot be applied without one.
    if (!isProject() && selectedState == QLatin1String("NEXT") && !deferEnabled)
        return false;
    if (!isProject() && selectedState != m_input.objectState)
        return true;
    if (repetitionChanged())
        return true;
    // A date that is switched on is enough, even if it equals the stored one.
    return deferEnabled || dueEnabled;
}

void SchedulerState::loadCurrentValues(const QDateTime &now)
{
    selectedState = m_input.objectState;
    // Copies a stored moment into one date group. Local midnight means a date without a time, so
    // 00:00 leaves the time switch alone, while 09:30 turns it on. Seconds are dropped. `current`
    // must hold a value, which both callers check.
    auto fill = [](const std::optional<QDateTime> &current, QDate &day, bool &enabled, QTime &time, bool &timeEnabled) {
        const QDateTime local = current->toLocalTime();
        day = local.date();
        enabled = true;
        if (local.time().hour() != 0 || local.time().minute() != 0) {
            timeEnabled = true;
            time = QTime(local.time().hour(), local.time().minute());
        }
    };
    if (m_input.currentDefer)
        fill(m_input.currentDefer, deferDate, deferEnabled, deferTime, deferTimeEnabled);
    else
        deferDate = now.date();
    // Without a stored due date the picker starts on the later of defer date and today, still
    // switched off: defer 10 March and today 5 March give 10 March.
    if (m_input.currentDue)
        fill(m_input.currentDue, dueDate, dueEnabled, dueTime, dueTimeEnabled);
    else
        dueDate = std::max(deferDate, now.date());
}

void SchedulerState::moveDueAfterDefer()
{
    // Due on the same day as defer is allowed. The date moves even while due is switched off, so
    // switching it on later does not bring up a day before the defer date.
    if (dueDate < deferDate)
        dueDate = deferDate;
}

void SchedulerState::pickDeferDate(const QDate &day)
{
    deferDate = day;
    deferEnabled = true;
    moveDueAfterDefer();
}

void SchedulerState::pickDueDate(const QDate &day)
{
    dueDate = day;
    dueEnabled = true;
}

void SchedulerState::pickState(const QString &state)
{
    selectedState = state;
    // canApply refuses NEXT without a defer date, so the date already in the picker is switched
    // on. Going back to another state leaves it on.
    if (state == QLatin1String("NEXT") && !deferEnabled)
        deferEnabled = true;
}

void SchedulerState::toggleWeekday(int index)
{
    if (repeatWeekdays.contains(index))
        repeatWeekdays.remove(index);
    else
        repeatWeekdays.insert(index);
}

void SchedulerState::applyCalendars(const QStringList &titles, const QStringList &ids)
{
    availableCalendars = titles;
    // Ids are matched to titles by position, so lists of different lengths cannot be paired. The
    // ids are then dropped and events name their calendar by title alone.
    m_calendarIds = ids.size() == titles.size() ? ids : QStringList();
    if (!titles.isEmpty())
        selectedCalendar = titles.first();
}

// Takes over the dates found in the project's tasks as suggestions: only a date the project does
// not have itself is replaced, and neither date is switched on.
void SchedulerState::applyProjectAnalysis(const TaskDateAnalysis &analysis)
{
    taskAnalysis = analysis;
    isLoadingTasks = false;
    if (!m_input.currentDefer && analysis.earliestDefer) {
        deferDate = analysis.earliestDefer->toLocalTime().date();
        // Has to come before the due date is set below, so that a latest task due date, where
        // there is one, has the last word.
        moveDueAfterDefer();
    }
    if (!m_input.currentDue && analysis.latestDue)
        dueDate = analysis.latestDue->toLocalTime().date();
}

// Unlike applyProjectAnalysis, this replaces the project's own dates too and switches them on.
// Times of day stay as they were.
void SchedulerState::useTaskDates()
{
    if (!taskAnalysis)
        return;
    if (taskAnalysis->earliestDefer) {
        deferDate = taskAnalysis->earliestDefer->toLocalTime().date();
        deferEnabled = true;
    }
    if (taskAnalysis->latestDue) {
        dueDate = taskAnalysis->latestDue->toLocalTime().date();
        dueEnabled = true;
    }
}

// Compares local days only, and only for dates that are switched on. Equal days give no warning:
// with the earliest task on 8 March, a project starting on the 8th is fine and one starting on the
// 9th is reported.
QStringList SchedulerState::alignmentWarnings() const
{
    QStringList warnings;
    if (!isProject() || !taskAnalysis)
        return warnings;
    if (deferEnabled && taskAnalysis->earliestDefer) {
        const QDate earliest = taskAnalysis->earliestDefer->toLocalTime().date();
        if (deferDate > earliest)
            warnings.append(L::Scheduler::projectStartsAfterTask(DateText::dayMonth(earliest, m_today)));
    }
    if (dueEnabled && taskAnalysis->latestDue) {
        const QDate latest = taskAnalysis->latestDue->toLocalTime().date();
        if (dueDate < latest)
            warnings.append(L::Scheduler::projectEndsBeforeTaskDue(DateText::dayMonth(latest, m_today)));
    }
    return warnings;
}

// Reads the stored repetition into the m_loaded members first and then copies it to the editable
// ones, so that repetitionChanged has something to compare with. A missing property reads as an
// empty text, so without RECUR the repeat is off.
void SchedulerState::loadRepetition(const QJsonObject &properties)
{
    const QString recur = properties.value(QStringLiteral("RECUR")).toString().toLower();
    m_loadedEnabled = !recur.isEmpty();
    // Stays weekly for a word that names none of the four units, such as "hourly".
    m_loadedFrequency = RecurrenceFrequency::weekly;
    for (RecurrenceFrequency f : recurrenceFrequencyAllCases()) {
        if (schedulerFrequencyWord(f) == recur)
            m_loadedFrequency = f;
    }
    bool ok = false;
    const int interval = properties.value(QStringLiteral("RECUR_INTERVAL")).toString().toInt(&ok);
    // A missing or non-numeric text counts as 1. The property has to be a text: a JSON number
    // would read as empty and also give 1.
    m_loadedInterval = ok ? interval : 1;
    const QString from = properties.value(QStringLiteral("RECUR_FROM")).toString().toLower();
    m_loadedFrom = from == QLatin1String("deadline") || from == QLatin1String("completion") ? from
                                                                                          : QStringLiteral("scheduled");
    m_loadedWeekdays.clear();
    const QString day = properties.value(QStringLiteral("RECUR_DAY")).toString().toLower();
    for (int i = 0; i < 7; ++i) {
        if (day == QLatin1String(kSchedulerWeekdays[i]))
            m_loadedWeekdays.insert(i);
    }
    m_repetitionInFileText.clear();
    // Such a repetition is only described, not edited. For "hourly" with an interval of 4 the text
    // is built with 4; an interval of 0 or an unreadable one counts as 1.
    if (!RepeatSettings::canHold(properties)) {
        m_repetitionInFileText = recur == QLatin1String("hourly") ? L::Repeat::everyHoursInFile(ok && interval > 0 ? interval : 1)
                                                                  : L::Repeat::setInFile();
    }
    repeatEnabled = m_loadedEnabled;
    repeatFrequency = m_loadedFrequency;
    repeatInterval = m_loadedInterval;
    repeatWeekdays = m_loadedWeekdays;
    m_hasLoadedRepetition = true;
}

bool SchedulerState::repetitionChanged() const
{
    // Before loading there is nothing to compare with, and reporting a change would make
    // applyParams overwrite a repetition that was never read.
    if (!m_hasLoadedRepetition || repetitionInFile())
        return false;
    if (repeatEnabled != m_loadedEnabled)
        return true;
    if (!repeatEnabled)
        return false;
    // Compares what would be written, not the fields, so choices with the same outcome are no
    // change. With Monday loaded, choosing Monday and Wednesday still writes "monday" and counts
    // as unchanged.
    return repetitionProperties() != [this] {
        SchedulerState loaded = *this;
        loaded.repeatFrequency = m_loadedFrequency;
        loaded.repeatInterval = m_loadedInterval;
        loaded.repeatWeekdays = m_loadedWeekdays;
        return loaded.repetitionProperties();
    }();
}

// Returns all four keys in every case, so switching the repeat off sends empty texts instead of
// leaving the old values unmentioned. Weekly, every 2, on weekday 3 gives RECUR "weekly",
// RECUR_INTERVAL "2" and RECUR_DAY "wednesday", with RECUR_FROM as it was loaded.
QMap<QString, QString> SchedulerState::repetitionProperties() const
{
    QMap<QString, QString> props{{QStringLiteral("RECUR"), QString()},
                                 {QStringLiteral("RECUR_FROM"), QString()},
                                 {QStringLiteral("RECUR_INTERVAL"), QString()},
                                 {QStringLiteral("RECUR_DAY"), QString()}};
    if (!repeatEnabled)
        return props;
    props[QStringLiteral("RECUR")] = schedulerFrequencyWord(repeatFrequency);
    props[QStringLiteral("RECUR_FROM")] = m_loadedFrom;
    if (repeatInterval > 1)
        props[QStringLiteral("RECUR_INTERVAL")] = QString::number(repeatInterval);
    // A task repeats on one weekday: of several chosen, the first in the week.
    if (repeatFrequency == RecurrenceFrequency::weekly && !repeatWeekdays.isEmpty()) {
        const int first = *std::min_element(repeatWeekdays.begin(), repeatWeekdays.end());
        if (first >= 0 && first < 7)
            props[QStringLiteral("RECUR_DAY")] = QLatin1String(kSchedulerWeekdays[first]);
    }
    return props;
}

// Gives "2026-03-04", or "2026-03-04 09:05" with a time, the two local forms
// ProjectTaskInfo::parseTaskDate reads.
QString SchedulerState::buildDateString(const QDate &day, const QTime &time, bool timeEnabled)
{
    QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    if (timeEnabled)
        text += QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"));
    return text;
}

QString SchedulerState::formatPreview(const QDate &day, const QTime &time, bool timeEnabled, const QDate &today)
{
    QString text = DateText::dayMonth(day, today);
    if (timeEnabled)
        text += QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"));
    return text;
}

// Includes only what is to be set: a date that is switched off is left out, not sent empty.
// Emptying both dates is the job of clearParams.
QJsonObject SchedulerState::applyParams() const
{
    QJsonObject params{{QStringLiteral("task_id"), m_input.objectId}};
    if (!isProject() && selectedState != m_input.objectState)
        params.insert(QStringLiteral("state"), selectedState);
    if (deferEnabled)
        params.insert(QStringLiteral("scheduled"), buildDateString(deferDate, deferTime, deferTimeEnabled));
    if (dueEnabled)
        params.insert(QStringLiteral("deadline"), buildDateString(dueDate, dueTime, dueTimeEnabled));
    QJsonObject props;
    // Goes along whenever WAITING is selected, even if the task was already waiting and no state
    // is sent.
    if (selectedState == QLatin1String("WAITING") && !waitingFor.isEmpty())
        props.insert(QStringLiteral("WAITING_FOR"), waitingFor);
    if (repetitionChanged()) {
        const QMap<QString, QString> recur = repetitionProperties();
        for (auto it = recur.begin(); it != recur.end(); ++it)
            props.insert(it.key(), it.value());
    }
    if (!props.isEmpty())
        params.insert(QStringLiteral("props"), props);
    return params;
}

QJsonObject SchedulerState::clearParams() const
{
    return QJsonObject{{QStringLiteral("task_id"), m_input.objectId},
                       {QStringLiteral("scheduled"), QString()},
                       {QStringLiteral("deadline"), QString()}};
}

std::optional<QJsonObject> SchedulerState::calendarEventParams() const
{
    if (!createCalendarEvent || selectedCalendar.isEmpty() || !(deferEnabled || dueEnabled))
        return std::nullopt;
    // The defer date wins when both are on, and its time and time switch are taken with it, so the
    // two groups never mix.
    const QDate day = deferEnabled ? deferDate : dueDate;
    const QTime time = deferEnabled ? deferTime : dueTime;
    const bool timed = deferEnabled ? deferTimeEnabled : dueTimeEnabled;
    QJsonObject params{{QStringLiteral("title"), m_input.objectTitle},
                       {QStringLiteral("calendar"), selectedCalendar},
                       {QStringLiteral("all_day"), !timed}};
    // With two calendars of the same title, the id of the first is sent.
    if (const qsizetype index = availableCalendars.indexOf(selectedCalendar); index >= 0 && index < m_calendarIds.size())
        params.insert(QStringLiteral("calendar_id"), m_calendarIds[index]);
    if (timed) {
        const QDateTime start = SafeDateParser::localMoment(day, QTime(time.hour(), time.minute()));
        params.insert(QStringLiteral("start"), SafeDateParser::string(start));
        // A timed event lasts one hour. Adding seconds to the full moment carries over midnight,
        // so a 23:30 start ends at 00:30 the next day.
        params.insert(QStringLiteral("end"), SafeDateParser::string(start.addSecs(3600)));
    } else {
        // The day itself; halvorn-bridge writes it as a date ending the next day.
        const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
        params.insert(QStringLiteral("start"), text);
        params.insert(QStringLiteral("end"), text);
    }
    return params;
}
