/*
 * Builds one AgendaDay by asking the bridge for calendar events and halvornd for tasks, mail
 * accounts and projects, one request after another. A request that brings no usable reply adds a
 * line to the day's `failures` and leaves its lists empty, and the pass goes on with the next one.
 * Rows are picked by the AgendaRules tests, then turned into typed items. The calendar has to be
 * loaded before the free time is worked out, because the free slots are computed from the events
 * already stored in the day.
 */
#include "review/AgendaLoader.h"

#include "base/L.h"
#include "data/BridgeClient.h"
#include "data/HalvornClient.h"
#include "data/inboxsources/ReminderListSetting.h"
#include "platform/ReplyReader.h"
#include "review/AgendaRules.h"

namespace {
// The reply's "data" as an object; records a failure otherwise.
std::optional<QJsonObject> agendaObjectData(const std::optional<QJsonValue> &data, const QString &part,
                                            QStringList &failures)
{
    // A reply of another JSON type is reported just like no reply, so the caller only has to test
    // the optional.
    if (!data || !data->isObject()) {
        failures << L::Agenda::loadFailed(part, L::Agenda::noAnswer());
        return std::nullopt;
    }
    return data->toObject();
}

// Like agendaObjectData, but for replies that are a list of rows themselves.
std::optional<QJsonArray> agendaRowsData(const std::optional<QJsonValue> &data, const QString &part,
                                         QStringList &failures)
{
    const auto rows = data ? AgendaRules::objectRows(*data) : std::nullopt;
    if (!rows)
        failures << L::Agenda::loadFailed(part, L::Agenda::noAnswer());
    return rows;
}

// A list that objectRows does not accept comes back empty and adds no line to `failures`; only the
// reply around it is checked for that.
QList<TaskItem> agendaTaskList(const QJsonObject &data, const QString &key)
{
    const auto rows = AgendaRules::objectRows(data.value(key));
    return rows ? AgendaRules::tasks(*rows, {}) : QList<TaskItem>{};
}

void loadAgendaCalendar(AgendaDay &day, const QDate &today)
{
    const auto reply = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("events"),
                                           AgendaRules::calendarWindow(day.date, today));
    const QString part = L::Agenda::calendar();
    if (!reply) {
        day.failures << L::Agenda::loadFailed(part, L::Agenda::noAnswer());
        return;
    }
    // The bridge hands back the whole reply, so "data" is taken out here and "error" can still be
    // read from beside it.
    const QJsonValue data = reply->value(QStringLiteral("data"));
    const auto events = data.isObject() ? AgendaRules::objectRows(data.toObject().value(QStringLiteral("events")))
                                        : std::nullopt;
    if (!events) {
        // The bridge's own error text is preferred as the reason; noAnswer stands in when there is
        // none.
        const QString error = ReplyReader::text(*reply, QStringLiteral("error"));
        day.failures << L::Agenda::loadFailed(part, error.isEmpty() ? L::Agenda::noAnswer() : error);
        return;
    }
    QList<CalendarEvent> all;
    // A row that does not parse as an event is left out without failing the others.
    for (const QJsonValue &row : *events)
        if (auto event = CalendarEvent::fromJson(row.toObject()))
            all.append(*event);
    // The request asks for a window of time, so its answer is narrowed to the day itself.
    day.calendarEvents = AgendaRules::eventsOnDay(all, day.date);
}
} // namespace

AgendaDay AgendaLoader::load(const QDate &date, const QDate &today)
{
    AgendaDay day;
    day.date = date;
    loadAgendaCalendar(day, today);

    const auto agenda = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("agenda"),
                                             QJsonObject{{QStringLiteral("date"), date.toString(QStringLiteral("yyyy-MM-dd"))}});
    // One reply fills three lists, so a failure here empties all three and is reported once.
    if (const auto data = agendaObjectData(agenda, L::Agenda::today(), day.failures)) {
        day.scheduledTasks = agendaTaskList(*data, QStringLiteral("scheduled_today"));
        day.dueTasks = agendaTaskList(*data, QStringLiteral("due_today"));
        day.overdueTasks = agendaTaskList(*data, QStringLiteral("overdue"));
    }

    const auto stats = HalvornClient::query(QStringLiteral("mail"), QStringLiteral("stats"));
    if (const auto data = agendaObjectData(stats, L::Agenda::inboxZero(), day.failures)) {
        if (const auto rows = AgendaRules::objectRows(data->value(QStringLiteral("accounts")))) {
            for (const QJsonValue &row : *rows)
                if (auto account = AgendaMailAccount::fromJson(row.toObject()))
                    day.mailAccounts.append(*account);
        }
    }

    // The projects the project lists show: a mirror left for a reminder
    // list no longer enabled is none (nor, without halvornd's enabled lists,
    // any mirrored list).
    const QSet<QString> enabledLists = ReminderListSetting::enabledLists().value_or(QSet<QString>());
    const auto projects = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects"));
    if (const auto rows = agendaRowsData(projects, L::Agenda::focusProjects(), day.failures)) {
        for (const QJsonValue &value : *rows) {
            const QJsonObject row = value.toObject();
            if (!AgendaRules::isConsideredProject(row, enabledLists))
                continue;
            // The focus and stuck tests are independent, so a project that passes both is listed
            // in both.
            if (AgendaRules::isFocusProject(row))
                if (auto project = FocusProject::fromJson(row))
                    day.focusProjects.append(*project);
            // The limit stops only the stuck list: after five the loop still runs on for focus
            // projects. A row that does not parse takes none of the five places.
            if (AgendaRules::isStuckProject(row) && day.stuckProjects.size() < stuckProjectsLimit)
                if (auto project = ProjectInfo::fromJson(row))
                    day.stuckProjects.append(*project);
        }
    }

    const auto tasks = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"));
    if (const auto rows = agendaRowsData(tasks, L::Agenda::nextActions(), day.failures)) {
        // The one task reply is filtered three times. The next and waiting lists are cut at their
        // limits, while the calls are taken without one.
        day.nextActions = AgendaRules::tasks(
            *rows, [](const TaskItem &t) { return t.state == QLatin1String("NEXT"); }, nextActionsLimit);
        day.waitingFor = AgendaRules::tasks(
            *rows, [](const TaskItem &t) { return t.state == QLatin1String("WAITING"); }, waitingForLimit);
        day.callsToMake = AgendaRules::tasks(*rows, &AgendaRules::isCall);
    }

    // Has to stay after loadAgendaCalendar, which fills the events read here.
    day.freeTimeSlots = AgendaRules::freeTimeSlots(day.calendarEvents, date);
    return day;
}
