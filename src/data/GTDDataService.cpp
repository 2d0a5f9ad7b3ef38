/*
 * Holds the last loaded lists in memory and answers the views by filtering them, without a
 * request. A change notice restarts the debounce timer, its timeout calls refresh(), a background
 * job fetches, and the main thread ends the load in publish() or loadFailed(). The loading and
 * pending flags have no lock, so refresh() and the views belong on the thread where results are
 * published. The static fetch methods touch no member; they block the calling thread while they
 * ask halvornd.
 */
#include "data/GTDDataService.h"

#include "data/GTDChangeInfo.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/ReplyShapes.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace {

// The comparison is exact, so an empty or unknown state counts as open.
bool isOpen(const QString &state)
{
    return state != QLatin1String("DONE") && state != QLatin1String("CANCELLED");
}

// The rows of a list reply, or nothing when halvornd did not answer with a
// list (a failed load is told apart from an empty list).
template <typename Model>
std::optional<QList<Model>> tryListFrom(const HalvornRequest &request)
{
    const auto data = HalvornClient::query(request);
    if (!data || !ReplyShapes::isListOfObjects(*data))
        return std::nullopt;
    QList<Model> models;
    for (const QJsonValue &row : data->toArray())
        models.append(Model::fromJson(row.toObject()));
    return models;
}

// For callers that need no difference between a failed load and an empty list; refresh() does need
// it and uses tryListFrom().
template <typename Model>
QList<Model> listFrom(const HalvornRequest &request)
{
    return tryListFrom<Model>(request).value_or(QList<Model>());
}

void sortAreas(QList<GTDAreaModel> &areas)
{
    std::stable_sort(areas.begin(), areas.end(),
                     [](const GTDAreaModel &a, const GTDAreaModel &b) { return a.sortOrder < b.sortOrder; });
}

template <typename Model, typename Keep>
QList<Model> filtered(const QList<Model> &models, Keep keep)
{
    QList<Model> result;
    std::copy_if(models.cbegin(), models.cend(), std::back_inserter(result), keep);
    return result;
}

} // namespace

// The timer gets this object as its parent, because moving a QObject to another thread takes its
// children along. A member without a parent would stay behind on the creating thread.
GTDDataService::GTDDataService(QObject *parent)
    : QObject(parent)
    , m_debounce(this)
{
    // Starting a running timer begins its interval anew. With 100 ms, changes at 0, 60 and 120 ms
    // lead to one refresh at about 220 ms.
    m_debounce.setSingleShot(true);
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(100);
    connect(&m_debounce, &QTimer::timeout, this, &GTDDataService::refresh);
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this](const Notification &) {
        // Observers run on the posting thread; the timer lives on ours.
        if (QThread::currentThread() == thread())
            m_debounce.start();
        else
            QMetaObject::invokeMethod(&m_debounce, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    });
}

GTDDataService &GTDDataService::shared()
{
    // Created once on first use and never deleted, so the reference stays valid until the process
    // ends.
    static GTDDataService *instance = [] {
        auto *service = new GTDDataService;
        adoptOnMainThread(service);   // with its debounce timer
        return service;
    }();
    return *instance;
}

void GTDDataService::setDebounceInterval(int milliseconds)
{
    m_debounce.setInterval(milliseconds);
}

void GTDDataService::refresh()
{
    // However many calls arrive during a load, they set the same flag and lead to one further
    // load.
    if (m_isLoading) {
        m_reloadPending = true;
        return;
    }
    m_isLoading = true;
    Q_EMIT isLoadingChanged();
    // The guard is taken here, on the service's thread, and checked on the
    // main thread: a service destroyed meanwhile gets nothing published.
    runInBackground([guard = QPointer<GTDDataService>(this)] {
        // The four requests run one after another on this background thread, and nothing here
        // touches the service's members.
        const auto tasks = tryListFrom<GTDTaskModel>(HalvornRequest::tasks());
        const auto projects = tryListFrom<GTDProjectModel>(HalvornRequest::projects());
        auto areas = tryListFrom<GTDAreaModel>(HalvornRequest::areas());
        if (areas)
            sortAreas(*areas);
        const GTDMetricsSummary metrics = fetchMetrics();
        // All three lists must have arrived; one missing list discards the others, so tasks,
        // projects and areas are replaced together. Metrics are not part of the test: if that
        // request fails, the lists are still published, with zero counts.
        const bool loaded = tasks && projects && areas;
        // The results are captured by value because the background job's locals may be gone by the
        // time this runs.
        runOnMain(nullptr, [guard, tasks, projects, areas, metrics, loaded] {
            if (guard && loaded)
                guard->publish(*tasks, *projects, *areas, metrics);
            else if (guard)
                guard->loadFailed();
        });
    });
}

// The lists shown stay as they were; the next refresh tries again.
void GTDDataService::loadFailed()
{
    qInfo().noquote() << QStringLiteral("[GTDDataService] Refresh failed; keeping the data last loaded");
    m_lastLoadFailed = true;
    // Cleared before the pending check, since refresh() would otherwise take the load for still
    // running and only set the pending flag again.
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
    if (m_reloadPending) {
        m_reloadPending = false;
        refresh();
    }
}

void GTDDataService::publish(const QList<GTDTaskModel> &tasks, const QList<GTDProjectModel> &projects,
                             const QList<GTDAreaModel> &areas, const GTDMetricsSummary &metrics)
{
    // Each signal follows its own assignment, so a slot on tasksChanged() already sees the new
    // tasks but still the old projects, areas and metrics. Code that combines several lists must
    // also listen to the later signals.
    m_tasks = tasks;
    Q_EMIT tasksChanged();
    m_projects = projects;
    Q_EMIT projectsChanged();
    m_areas = areas;
    Q_EMIT areasChanged();
    m_metrics = metrics;
    Q_EMIT metricsChanged();
    m_isLoading = false;
    m_lastLoadFailed = false;
    Q_EMIT isLoadingChanged();
    m_lastRefresh = QDateTime::currentDateTime();
    Q_EMIT lastRefreshChanged();
    qInfo().noquote() << QStringLiteral("[GTDDataService] Refreshed: %1 tasks, %2 projects, %3 areas")
                             .arg(tasks.size()).arg(projects.size()).arg(areas.size());
    if (m_reloadPending) {
        // Reset before the new load starts. Left set, it would make every finished load start
        // another one without end.
        m_reloadPending = false;
        refresh();
    }
}

QList<GTDTaskModel> GTDDataService::fetchTasks()
{
    return listFrom<GTDTaskModel>(HalvornRequest::tasks());
}

QList<GTDProjectModel> GTDDataService::fetchProjects()
{
    return listFrom<GTDProjectModel>(HalvornRequest::projects());
}

QList<GTDAreaModel> GTDDataService::fetchAreas()
{
    QList<GTDAreaModel> areas = listFrom<GTDAreaModel>(HalvornRequest::areas());
    sortAreas(areas);
    return areas;
}

// Zero counts can mean either a failed request or nothing to count; the result does not tell
// which.
GTDMetricsSummary GTDDataService::fetchMetrics()
{
    const auto data = HalvornClient::query(HalvornRequest::metrics());
    if (!data || !data->isObject())
        return {};
    return GTDMetricsSummary::fromJson(data->toObject());
}

// A task is in the inbox by the file it lives in. The slash in the suffix keeps out names such as
// "OldInbox.org", and the match is case-sensitive.
QList<GTDTaskModel> GTDDataService::inboxTasks() const
{
    return filtered(m_tasks, [](const GTDTaskModel &t) {
        return isOpen(t.state) && t.state != QLatin1String("PROJECT")
               && t.file.endsWith(QLatin1String("/Inbox.org"));
    });
}

QList<GTDTaskModel> GTDDataService::nextActions() const
{
    return filtered(m_tasks, [](const GTDTaskModel &t) { return t.state == QLatin1String("NEXT"); });
}

QList<GTDTaskModel> GTDDataService::waitingTasks() const
{
    return filtered(m_tasks, [](const GTDTaskModel &t) { return t.state == QLatin1String("WAITING"); });
}

QList<GTDTaskModel> GTDDataService::somedayTasks() const
{
    return filtered(m_tasks, [](const GTDTaskModel &t) { return t.state == QLatin1String("SOMEDAY"); });
}

QList<GTDTaskModel> GTDDataService::overdueTasks() const
{
    // Read once, so every task is measured against the same instant.
    const QDateTime now = QDateTime::currentDateTime();
    return filtered(m_tasks, [&now](const GTDTaskModel &t) {
        return isOpen(t.state) && t.deadline && *t.deadline < now;
    });
}

QList<GTDTaskModel> GTDDataService::focusTasks() const
{
    return filtered(m_tasks, [](const GTDTaskModel &t) {
        return t.isFocus && isOpen(t.state) && t.state != QLatin1String("PROJECT");
    });
}

QList<GTDProjectModel> GTDDataService::focusProjects() const
{
    return filtered(m_projects, [](const GTDProjectModel &p) { return p.isFocus && isOpen(p.state); });
}

QList<GTDProjectModel> GTDDataService::activeProjects() const
{
    return filtered(m_projects, [](const GTDProjectModel &p) { return isOpen(p.state); });
}

// Open projects whose next action is missing or empty text; both cases are treated alike.
QList<GTDProjectModel> GTDDataService::stuckProjects() const
{
    return filtered(m_projects, [](const GTDProjectModel &p) {
        return isOpen(p.state) && p.nextAction.value_or(QString()).isEmpty();
    });
}

QList<GTDTaskModel> GTDDataService::tasksForArea(const QString &areaId, bool includeCompleted) const
{
    return filtered(m_tasks, [&](const GTDTaskModel &t) {
        return t.areaId == areaId && t.state != QLatin1String("PROJECT") && (includeCompleted || isOpen(t.state));
    });
}

QList<GTDTaskModel> GTDDataService::tasksForProject(const QString &projectId, bool includeCompleted) const
{
    return filtered(m_tasks, [&](const GTDTaskModel &t) {
        return t.projectId == projectId && t.state != QLatin1String("PROJECT")
               && (includeCompleted || isOpen(t.state));
    });
}

QList<GTDProjectModel> GTDDataService::projectsForArea(const QString &areaId, bool includeCompleted) const
{
    return filtered(m_projects, [&](const GTDProjectModel &p) {
        return p.areaId == areaId && (includeCompleted || isOpen(p.state));
    });
}

// Accepts either of the two ids a task carries and returns the first match in list order, as a
// copy that a later reload does not change.
std::optional<GTDTaskModel> GTDDataService::task(const QString &id) const
{
    for (const GTDTaskModel &t : m_tasks) {
        if (t.id == id || t.taskId == id)
            return t;
    }
    return std::nullopt;
}

std::optional<GTDProjectModel> GTDDataService::project(const QString &id) const
{
    for (const GTDProjectModel &p : m_projects) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

std::optional<GTDAreaModel> GTDDataService::area(const QString &id) const
{
    for (const GTDAreaModel &a : m_areas) {
        if (a.id == id)
            return a;
    }
    return std::nullopt;
}

QList<GTDTaskModel> GTDDataService::fetchAgenda(int days) const
{
    // Midnight after the last wanted day, used as an exclusive bound. On 10 March with days = 2
    // this is 13 March 00:00, so all of 12 March still counts; with days = 0 it is tomorrow's
    // midnight.
    const QDateTime end(QDate::currentDate().addDays(days + 1), QTime(0, 0));
    // The date a task is listed under is the earlier of the two: scheduled on the 12th and due on
    // the 10th gives the 10th. At least one date must be set, as the last line reads the deadline
    // unchecked.
    const auto when = [](const GTDTaskModel &t) {
        if (t.scheduled && t.deadline)
            return std::min(*t.scheduled, *t.deadline);
        return t.scheduled ? *t.scheduled : *t.deadline;
    };
    QList<GTDTaskModel> result = filtered(m_tasks, [&](const GTDTaskModel &t) {
        // The test for a date has to stand before when(t), which relies on it. No lower bound is
        // applied, so past dates stay in.
        return isOpen(t.state) && t.state != QLatin1String("PROJECT") && (t.scheduled || t.deadline)
               && when(t) < end;
    });
    // Only tasks that passed the filter are compared, so when() always has a date here. Tasks with
    // equal dates keep their loaded order.
    std::stable_sort(result.begin(), result.end(),
                     [&when](const GTDTaskModel &a, const GTDTaskModel &b) { return when(a) < when(b); });
    return result;
}

#include "moc_GTDDataService.cpp"
