#pragma once

#include "data/GTDAreaModel.h"
#include "data/GTDMetricsSummary.h"
#include "data/GTDProjectModel.h"
#include "data/GTDTaskModel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

// The app-wide picture of GTD data: every task, project and area and the
// metric counts. It never loads on its own: 100 ms after the last
// gtdDataDidChange of a burst it reloads in the background (four requests
// straight to halvornd, past the read cache) and publishes on the main
// thread. A change announced while a reload runs schedules one more reload
// after it, so no change is missed.
class GTDDataService : public QObject
{
    Q_OBJECT

public:
    explicit GTDDataService(QObject *parent = nullptr);
    static GTDDataService &shared();

    const QList<GTDTaskModel> &tasks() const { return m_tasks; }
    const QList<GTDProjectModel> &projects() const { return m_projects; }
    const QList<GTDAreaModel> &areas() const { return m_areas; }
    const GTDMetricsSummary &metrics() const { return m_metrics; }
    bool isLoading() const { return m_isLoading; }
    // When a load last delivered; a load halvornd did not answer leaves the
    // lists and this time as they were.
    std::optional<QDateTime> lastRefresh() const { return m_lastRefresh; }
    // Whether the last load failed (the next refresh tries again).
    bool lastLoadFailed() const { return m_lastLoadFailed; }

    // Starts a reload unless one runs (then one more follows it); returns
    // at once.
    void refresh();

    // Synchronous reads; a failed read gives an empty list or zero counts.
    static QList<GTDTaskModel> fetchTasks();
    static QList<GTDProjectModel> fetchProjects();
    // Sorted by sort order; equal orders keep the reply's order.
    static QList<GTDAreaModel> fetchAreas();
    static GTDMetricsSummary fetchMetrics();

    // Views of the published data. Open means neither DONE nor CANCELLED.
    QList<GTDTaskModel> inboxTasks() const;
    QList<GTDTaskModel> nextActions() const;
    QList<GTDTaskModel> waitingTasks() const;
    QList<GTDTaskModel> somedayTasks() const;
    QList<GTDTaskModel> overdueTasks() const;
    QList<GTDTaskModel> focusTasks() const;
    QList<GTDProjectModel> focusProjects() const;
    QList<GTDProjectModel> activeProjects() const;
    QList<GTDProjectModel> stuckProjects() const;
    QList<GTDTaskModel> tasksForArea(const QString &areaId, bool includeCompleted = false) const;
    QList<GTDTaskModel> tasksForProject(const QString &projectId, bool includeCompleted = false) const;
    QList<GTDProjectModel> projectsForArea(const QString &areaId, bool includeCompleted = false) const;
    std::optional<GTDTaskModel> task(const QString &id) const;
    std::optional<GTDProjectModel> project(const QString &id) const;
    std::optional<GTDAreaModel> area(const QString &id) const;
    // Open tasks scheduled or due from now through the end of the day
    // `days` days ahead, overdue ones included, earliest first.
    QList<GTDTaskModel> fetchAgenda(int days) const;

    // The debounce interval (tests shorten or lengthen it).
    void setDebounceInterval(int milliseconds);

Q_SIGNALS:
    void tasksChanged();
    void projectsChanged();
    void areasChanged();
    void metricsChanged();
    void isLoadingChanged();
    void lastRefreshChanged();

private:
    void publish(const QList<GTDTaskModel> &tasks, const QList<GTDProjectModel> &projects,
                 const QList<GTDAreaModel> &areas, const GTDMetricsSummary &metrics);
    void loadFailed();

    QList<GTDTaskModel> m_tasks;
    QList<GTDProjectModel> m_projects;
    QList<GTDAreaModel> m_areas;
    GTDMetricsSummary m_metrics;
    bool m_isLoading = false;
    bool m_lastLoadFailed = false;
    std::optional<QDateTime> m_lastRefresh;
    bool m_reloadPending = false;
    QTimer m_debounce;
};
