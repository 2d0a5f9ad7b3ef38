#pragma once

#include "data/sections/GTDMetrics.h"
#include "data/sections/GTDTask.h"
#include "data/sections/GTDWriteResult.h"
#include "data/sections/IndexLease.h"
#include "data/sections/MailStats.h"
#include "data/sections/ReminderStats.h"
#include "data/sections/SectionType.h"
#include "data/sections/SectionsLoader.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class GTDFileMonitor;
class HalvornDB;
class QTimer;
class SerialJob;

// The model behind the GTD sections panel: the six sections (Overdue,
// Inbox, Next Actions, Projects, Waiting For, Someday/Maybe), the finished
// entries, the counts, the mail and reminder counts from halvorn-bridge and
// the two section preferences. Each published field has its change signal.
//
// refresh() reads halvornd's index when it can be opened, otherwise the
// metrics file and the org files themselves. The store writes the org files
// in two places only: a quick capture appended to Inbox.org and the move of
// the finished entries into Archive.org (halvornd moves those it indexed),
// both under halvornd's configured GTD root. Used on the main thread only.
//
// Nothing here waits on the calling thread: loads, halvorn-bridge's counts,
// the GTD root and the writes all run in the background. Until a load
// delivers, the store keeps showing what it last had; a load that fails
// keeps that too.
class GTDStore : public QObject
{
    Q_OBJECT
public:
    static const QString sectionOrderKey;      // "Tarsel.sectionOrder"
    static const QString expandedSectionsKey;  // "Tarsel.expandedSections"
    // Posted once a profile switch has restarted halvornd: the GTD root is
    // looked up again.
    static const QString profileSwitchedNotification;   // "gtdProfileSwitched"

    using WriteDone = std::function<void(const GTDWriteResult &)>;

    // Loads the section preferences, then refreshes once.
    explicit GTDStore(QObject *parent = nullptr);
    // The same over another index reader than the shared one.
    explicit GTDStore(HalvornDB *index, QObject *parent = nullptr);
    ~GTDStore() override;

    GTDMetrics metrics() const { return m_metrics; }
    MailStats mailStats() const { return m_mailStats; }
    ReminderStats reminderStats() const { return m_reminderStats; }
    QList<GTDTask> nextTasks() const { return m_nextTasks; }
    QList<GTDTask> waitingTasks() const { return m_waitingTasks; }
    QList<GTDTask> overdueTasks() const { return m_overdueTasks; }
    QList<GTDTask> projectTasks() const { return m_projectTasks; }
    QList<GTDTask> somedayTasks() const { return m_somedayTasks; }
    QList<GTDTask> inboxTasks() const { return m_inboxTasks; }
    QList<GTDTask> doneTasks() const { return m_doneTasks; }
    QDateTime lastUpdate() const { return m_lastUpdate; }
    QList<SectionType> sectionOrder() const { return m_sectionOrder; }
    QSet<SectionType> expandedSections() const { return m_expandedSections; }

    // Called on the main thread whenever a load has delivered.
    std::function<void()> onUpdate;
    // From a refresh() until every load it started has delivered.
    bool isRefreshing() const;

    QString halvornCachePath() const { return m_halvornCachePath; }
    // halvornd's configured GTD root, as last answered (~/Documents/GTD
    // while halvornd has not answered).
    QString gtdDirectory() const { return m_gtdDirectory; }
    // Whether halvornd has named the root since the store began or since
    // the last profile switch.
    bool isGtdDirectoryKnown() const { return m_rootKnown; }
    // Both absent until startMonitoring(); the quit sequence stops them.
    GTDFileMonitor *fileMonitor() const { return m_fileMonitor; }
    QTimer *refreshTimer() const { return m_refreshTimer; }
    // Whether the sections last shown came from halvornd (its task list or
    // its index) rather than from a scan of the files of our own.
    bool lastLoadFromIndex() const { return m_lastLoadFromIndex; }

    // The list a section shows; the finished entries belong to none.
    QList<GTDTask> tasks(SectionType section) const;
    // Inbox count plus open reminders plus unread mail in every inbox.
    qint64 inboxZeroCount() const;
    void toggleSection(SectionType section);
    void savePreferences();

    // Starts a load in the background; returns at once.
    void refresh();

    // Appends "* TODO <title>" to Inbox.org (line breaks in the title become
    // spaces), then refreshes. Writes run in the background, one after the
    // other in the order asked; `done` gets the outcome on the main thread.
    void addToInbox(const QString &title, WriteDone done = {});
    // Moves every entry of doneTasks() into Archive.org, then refreshes:
    // through halvornd's own archive for entries read from its index (so the
    // project's statistics cookie is recounted as for any archive), by the
    // store itself for entries read from the org files.
    void archiveDoneTasks(WriteDone done = {});

    // Watches halvornd's index (or its metrics file) and refreshes on every
    // change, and refreshes every 30 seconds.
    void startMonitoring();

Q_SIGNALS:
    void metricsChanged();
    void mailStatsChanged();
    void reminderStatsChanged();
    void nextTasksChanged();
    void waitingTasksChanged();
    void overdueTasksChanged();
    void projectTasksChanged();
    void somedayTasksChanged();
    void inboxTasksChanged();
    void doneTasksChanged();
    void lastUpdateChanged();
    void sectionOrderChanged();
    void expandedSectionsChanged();
    void isRefreshingChanged();

private:
    void loadPreferences();
    void lookUpRoot();
    bool acceptRoot(quint64 generation, const QString &root);
    void publishSections(const SectionsLoader::Result &result, quint64 rootGeneration);
    void publishBridge(const std::optional<QList<MailAccount>> &accounts,
                       const std::optional<ReminderStats> &reminders);
    void delivered();
    void updateRefreshing();
    void runWrite(std::function<GTDWriteResult(const QString &root)> write, WriteDone done);
    void startFileMonitor();

    void setMetrics(const GTDMetrics &metrics);
    void setList(QList<GTDTask> &field, const QList<GTDTask> &value, void (GTDStore::*signal)());
    void report(const GTDWriteResult &result);

    HalvornDB *m_index = nullptr;
    GTDMetrics m_metrics;
    MailStats m_mailStats;
    ReminderStats m_reminderStats;
    QList<GTDTask> m_nextTasks;
    QList<GTDTask> m_waitingTasks;
    QList<GTDTask> m_overdueTasks;
    QList<GTDTask> m_projectTasks;
    QList<GTDTask> m_somedayTasks;
    QList<GTDTask> m_inboxTasks;
    QList<GTDTask> m_doneTasks;
    QDateTime m_lastUpdate;
    QList<SectionType> m_sectionOrder;
    QSet<SectionType> m_expandedSections;

    QString m_halvornCachePath;
    QString m_gtdDirectory;
    bool m_rootKnown = false;
    quint64 m_rootGeneration = 0;   // grows with each profile switch
    bool m_lastLoadFromIndex = false;
    bool m_refreshing = false;
    IndexLease m_indexLease;
    SerialJob *m_sectionsJob = nullptr;
    SerialJob *m_bridgeJob = nullptr;
    SerialJob *m_rootJob = nullptr;
    GTDFileMonitor *m_fileMonitor = nullptr;
    QTimer *m_refreshTimer = nullptr;
};
