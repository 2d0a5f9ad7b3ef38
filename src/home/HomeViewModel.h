#pragma once

#include "data/filters/CalendarFilterSettings.h"
#include "data/filters/TaskFilterSettings.h"
#include "home/DeduplicatedCalendarEvent.h"
#include "home/HomePageState.h"
#include "home/HomeRow.h"
#include "home/HomeSection.h"
#include "home/HomeSnapshot.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The state of the home page: the last full load, the three filters, the
// fold flags and the open active projects, with their persistence. Loads run
// in the background and carry a generation number: a load that finishes
// after a newer one has published is dropped, and a page that closes drops
// its pending results. Data changes announced by gtdDataDidChange, and
// changes of the inbox sources (inboxSourcesDidChange), reload
// after a short pause, so a burst of writes costs one load.
// A load also builds the page's rows in the background, from the state the
// page had when it began: handed over with the snapshot, they are the rows
// unless that state changed meanwhile, so a large tree's thousands of rows
// are not made on the GUI thread.
class HomeViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int reloadDebounceMs = 300;

    explicit HomeViewModel(QObject *parent = nullptr);
    ~HomeViewModel() override;

    // Reads the stored filters; then the first load.
    void start();
    void reload();
    void scheduleReload();
    void reloadCalendarEvents();

    // The two halves of a load: beginLoad numbers it and shows the page as
    // loading; publish takes its snapshot unless a newer load has published.
    quint64 beginLoad();
    void publish(quint64 generation, HomeSnapshot snapshot);
    // Counts every change of what the rows are built from (the snapshot and
    // the page state).
    quint64 rowsVersion() const { return m_rowsVersion; }
    // The rows a load built in the background, when nothing they were built
    // from changed since; taken once.
    std::optional<QList<HomeRow>> takeBuiltRows();
    quint64 loadsStarted() const { return m_generation; }
    // Whether a reload asked for waits for its pause to end.
    bool isReloadScheduled() const { return m_reloadTimer.isActive(); }

    bool isLoading() const { return m_isLoading; }
    bool hasLoaded() const { return m_loadsPublished > 0; }
    quint64 loadsPublished() const { return m_loadsPublished; }
    const HomeSnapshot &snapshot() const { return m_snapshot; }
    QDate today() const;

    const CalendarFilterSettings &calendarFilter() const { return m_calendarFilter; }
    const TaskFilterSettings &taskFilter() const { return m_taskFilter; }
    const TaskFilterSettings &projectFilter() const { return m_projectFilter; }
    void setCalendarFilter(const CalendarFilterSettings &filter);
    void setTaskFilter(const TaskFilterSettings &filter);
    void setProjectFilter(const TaskFilterSettings &filter);

    // Everything the rows are built from besides the snapshot.
    HomePageState pageState() const;

    QList<TaskItem> filteredTodayTasks() const;
    QList<ActiveProject> filteredActiveProjects() const;
    QList<DeduplicatedCalendarEvent> calendarRows() const;

    bool isCollapsed(HomeSection section) const;
    void toggleCollapsed(HomeSection section);

    bool allActiveProjectsExpanded() const { return m_allExpanded; }
    bool isProjectExpanded(const QString &projectId) const { return m_expandedProjects.contains(projectId); }
    void setProjectExpanded(const QString &projectId, bool expanded);
    void toggleAllProjects();
    const QSet<QString> &expandedProjects() const { return m_expandedProjects; }

    // Moves an inbox source onto another's place and hands the new order to
    // the sources provider.
    void reorderInbox(const QString &from, const QString &to);

    // Titles and symbols that follow the filters.
    QString calendarSectionTitle() const;
    QString workSectionTitle() const;
    QString workSectionIcon() const;
    QString projectsSectionTitle() const;

    static QString collapsedKey(HomeSection section);

    // The open active projects once a load publishes: the stored set on the
    // first load that has active projects (all of them when none is stored
    // and all are open); later, while all are open, the projects new to the
    // list join. `save` says the set is to be stored again.
    struct Expansion
    {
        QSet<QString> projects;
        bool loaded = false;
        bool save = false;
    };
    static Expansion expansionAfterLoad(Expansion current, bool allExpanded, qsizetype previousActiveCount,
                                        const QList<ActiveProject> &active,
                                        const std::function<std::optional<QSet<QString>>()> &stored);

Q_SIGNALS:
    void changed();
    void loadFinished();

private:
    struct BuiltRows
    {
        quint64 version = 0;
        Expansion expansion;
        QList<HomeRow> rows;
    };

    void publish(quint64 generation, HomeSnapshot snapshot, std::optional<BuiltRows> built);
    void loadFilterSettings();
    static std::optional<QSet<QString>> storedExpandedProjects();
    void saveExpandedProjects();
    void applyExpansionRules(qsizetype previousActiveCount);
    void touch() { ++m_rowsVersion; }

    HomeSnapshot m_snapshot;
    bool m_isLoading = true;
    quint64 m_generation = 0;
    quint64 m_publishedGeneration = 0;
    quint64 m_loadsPublished = 0;
    quint64 m_calendarGeneration = 0;
    quint64 m_rowsVersion = 0;
    std::optional<BuiltRows> m_builtRows;
    // Set when the page goes: a load still running then builds no rows.
    std::shared_ptr<std::atomic<bool>> m_closed = std::make_shared<std::atomic<bool>>(false);
    QTimer m_reloadTimer;
    // Asks for the events again a few seconds after halvorn-bridge did not
    // answer (it may still be starting), until it does.
    QTimer m_calendarRetry;

    CalendarFilterSettings m_calendarFilter;
    TaskFilterSettings m_taskFilter = TaskFilterSettings::homeDefault();
    TaskFilterSettings m_projectFilter = TaskFilterSettings::homeDefault();
    bool m_allExpanded = true;
    QSet<QString> m_expandedProjects;
    bool m_expandedLoaded = false;
};
