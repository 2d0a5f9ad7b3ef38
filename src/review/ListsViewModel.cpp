#include "review/ListsViewModel.h"

#include "data/HalvornClient.h"
#include "platform/Dispatch.h"
#include "platform/ReplyReader.h"
#include "review/AgendaRules.h"

#include <QPointer>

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
    c.totalTasks = R::integer(m, QStringLiteral("total"));
    c.doneTasks = R::integer(m, QStringLiteral("done"));
    return c;
}

std::optional<ListsViewModel::Counts> ListsViewModel::fromProjects(const std::optional<QJsonValue> &data)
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

void ListsViewModel::apply(const Counts &counts)
{
    for (auto it = counts.lists.constBegin(); it != counts.lists.constEnd(); ++it)
        m_counts.insert(it.key(), it.value());
    if (counts.totalTasks)
        m_totalTasks = *counts.totalTasks;
    if (counts.doneTasks)
        m_doneTasks = *counts.doneTasks;
    Q_EMIT changed();
}

void ListsViewModel::loadCounts()
{
    runInBackground([guard = QPointer<ListsViewModel>(this)] {
        auto step = [guard](const std::optional<Counts> &counts) {
            if (counts)
                runOnMain(guard, [guard, counts] { guard->apply(*counts); });
        };
        step(fromMetrics(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("metrics"))));
        step(fromProjects(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects"))));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        step(fromAgenda(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("agenda"),
                                             QJsonObject{{QStringLiteral("date"), today}})));
        step(fromTasks(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"))));
        runOnMain(guard, [guard] {
            ++guard->m_finished;
            Q_EMIT guard->changed();
        });
    });
}

#include "moc_ListsViewModel.cpp"
