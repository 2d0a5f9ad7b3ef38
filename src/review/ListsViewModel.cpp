#include "review/ListsViewModel.h"

#include "data/HalvornClient.h"
#include "data/inboxsources/ReminderListSetting.h"
#include "platform/Dispatch.h"
#include "platform/ReplyReader.h"
#include "review/AgendaRules.h"

#include <QPointer>

#include <algorithm>

ListsViewModel::ListsViewModel(QObject *parent)
    : QObject(parent)
{
}

std::optional<ListsViewModel::Counts> ListsViewModel::fromMetrics(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonObject m = data->toObject();
    using R = ReplyReader;
    Counts c;
    c.lists.insert(GTDListType::nextActions, R::integer(m, QStringLiteral("next")));
    c.lists.insert(GTDListType::waitingFor, R::integer(m, QStringLiteral("waiting")));
    c.lists.insert(GTDListType::somedayMaybe, R::integer(m, QStringLiteral("someday")));
    c.lists.insert(GTDListType::overdue, R::integer(m, QStringLiteral("overdue")));
    // The footer's Total is the All Tasks figure from the tasks step: the
    // metrics' own total counts the projects' headings too, and showing it
    // until the tasks arrive would show a figure the page then corrects.
    c.doneTasks = R::integer(m, QStringLiteral("done"));
    return c;
}

std::optional<ListsViewModel::Counts> ListsViewModel::fromProjects(const std::optional<QJsonValue> &data,
                                                                   const QSet<QString> &enabledLists)
{
    const auto rows = data ? AgendaRules::objectRows(*data) : std::nullopt;
    if (!rows)
        return std::nullopt;
    qint64 active = 0;
    qint64 stuck = 0;
    for (const QJsonValue &value : *rows) {
        const QJsonObject row = value.toObject();
        const QString state = ReplyReader::text(row, QStringLiteral("state"));
        if (state == QLatin1String("DONE") || state == QLatin1String("CANCELLED"))
            continue;
        // The lists leave out a mirror left for a reminder list no longer
        // enabled: so does their count.
        if (!AgendaRules::isConsideredProject(row, enabledLists))
            continue;
        ++active;
        if (AgendaRules::isStuckProject(row))
            ++stuck;
    }
    Counts c;
    c.lists.insert(GTDListType::projects, active);
    c.lists.insert(GTDListType::stuckProjects, stuck);
    return c;
}

std::optional<ListsViewModel::Counts> ListsViewModel::fromAgenda(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonObject agenda = data->toObject();
    qint64 count = 0;
    for (const char *key : {"scheduled_today", "due_today"})
        if (const auto rows = AgendaRules::objectRows(agenda.value(QLatin1String(key))))
            count += rows->size();
    Counts c;
    c.lists.insert(GTDListType::agenda, count);
    return c;
}

std::optional<ListsViewModel::Counts> ListsViewModel::fromTasks(const std::optional<QJsonValue> &data)
{
    const auto rows = data ? AgendaRules::objectRows(*data) : std::nullopt;
    if (!rows)
        return std::nullopt;
    // The All Tasks list shows the tasks, not the projects' headings; the
    // footer's Total counts the same tasks, so the page gives one figure.
    qint64 tasks = 0;
    for (const QJsonValue &row : *rows) {
        if (row.toObject().value(QStringLiteral("state")).toString() != QLatin1String("PROJECT"))
            ++tasks;
    }
    Counts c;
    c.lists.insert(GTDListType::allTasks, tasks);
    c.totalTasks = tasks;
    return c;
}

ListsViewModel::Figure ListsViewModel::count(GTDListType type) const
{
    const auto known = m_counts.constFind(type);
    return known != m_counts.constEnd() ? Figure{*known, false} : Figure{std::nullopt, m_failed.contains(type)};
}

bool ListsViewModel::hasAllCounts() const
{
    const auto &lists = GTDLists::all();
    return m_totalTasks && m_doneTasks
           && std::all_of(lists.begin(), lists.end(), [this](GTDListType type) { return m_counts.contains(type); });
}

QList<GTDListType> ListsViewModel::listsOf(Step step)
{
    switch (step) {
    case Step::metrics:
        return {GTDListType::nextActions, GTDListType::waitingFor, GTDListType::somedayMaybe, GTDListType::overdue};
    case Step::projects: return {GTDListType::projects, GTDListType::stuckProjects};
    case Step::agenda: return {GTDListType::agenda};
    case Step::tasks: return {GTDListType::allTasks};
    }
    return {};
}

void ListsViewModel::apply(const Counts &counts)
{
    for (auto it = counts.lists.constBegin(); it != counts.lists.constEnd(); ++it) {
        m_counts.insert(it.key(), it.value());
        m_failed.remove(it.key());
    }
    if (counts.totalTasks)
        m_totalTasks = *counts.totalTasks;
    if (counts.doneTasks)
        m_doneTasks = *counts.doneTasks;
    Q_EMIT changed();
}

void ListsViewModel::fail(Step step)
{
    // The figures a failed step would have given are not known now: a value
    // kept from an earlier load would read as today's while halvornd is
    // stalled or down.
    for (GTDListType type : listsOf(step)) {
        m_counts.remove(type);
        m_failed.insert(type);
    }
    if (step == Step::metrics) {
        m_doneTasks.reset();
        m_doneFailed = true;
    }
    if (step == Step::tasks) {
        m_totalTasks.reset();
        m_totalFailed = true;
    }
    Q_EMIT changed();
}

void ListsViewModel::loadCounts()
{
    ++m_running;
    runInBackground([guard = QPointer<ListsViewModel>(this)] {
        auto step = [guard](Step which, const std::optional<Counts> &counts) {
            runOnMain(guard, [guard, which, counts] {
                if (counts)
                    guard->apply(*counts);
                else
                    guard->fail(which);
            });
        };
        step(Step::metrics, fromMetrics(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("metrics"))));
        // Without halvornd's enabled lists the lists show no mirrored list,
        // and neither do their counts.
        const QSet<QString> enabled = ReminderListSetting::enabledLists().value_or(QSet<QString>());
        step(Step::projects,
             fromProjects(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects")), enabled));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        step(Step::agenda, fromAgenda(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("agenda"),
                                                           QJsonObject{{QStringLiteral("date"), today}})));
        step(Step::tasks, fromTasks(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"))));
        runOnMain(guard, [guard] {
            --guard->m_running;
            ++guard->m_finished;
            Q_EMIT guard->changed();
        });
    });
}

#include "moc_ListsViewModel.cpp"
