/*
 * Holds the state the sections panel shows and feeds it from background work. refresh() starts two
 * jobs, one for the lists and counts and one for the bridge's numbers; each job's outer function
 * does the reading and returns an inner one that publishes the result. Writes pass through
 * runWrite(), which ends in another refresh(). Loads and writes share the GTD root, and a
 * generation number taken when work starts lets acceptRoot() drop answers from before a profile
 * switch. startMonitoring() adds the file watch and the timer that call refresh() by themselves.
 */
#include "data/sections/GTDStore.h"

#include "data/SerialJob.h"
#include "data/sections/DoneEntryArchiver.h"
#include "data/sections/GTDFileMonitor.h"
#include "data/sections/GTDRootLocator.h"
#include "data/sections/HalvornDB.h"
#include "data/sections/HalvorndArchive.h"
#include "data/sections/InboxCapture.h"
#include "data/sections/SectionBridgeStats.h"
#include "data/sections/SectionPreferences.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/RequestPools.h"

#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

constexpr int refreshIntervalMs = 30000;

// The store's own org-file writes, one at a time in the order asked. A write
// may first ask halvornd for the root.
QThreadPool *storeWritePool()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        // A single thread turns the pool into a queue, so two captures cannot write Inbox.org at
        // the same moment.
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(30000);
        RequestPools::add(threads);
        return threads;
    }();
    return pool;
}

} // namespace

// Saved preferences are found under these two keys; renaming one would lose what was stored under
// it.
const QString GTDStore::sectionOrderKey = QStringLiteral("Tarsel.sectionOrder");
const QString GTDStore::expandedSectionsKey = QStringLiteral("Tarsel.expandedSections");
const QString GTDStore::profileSwitchedNotification = QStringLiteral("gtdProfileSwitched");

GTDStore::GTDStore(QObject *parent)
    : GTDStore(&HalvornDB::shared(), parent)
{
}

GTDStore::GTDStore(HalvornDB *index, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_lastUpdate(QDateTime::currentDateTime())
    , m_sectionOrder(SectionTypes::all())
    , m_expandedSections{SectionType::overdue, SectionType::next}
    , m_halvornCachePath(QDir::homePath() + QStringLiteral("/.cache/halvorn/gtd.json"))
    , m_gtdDirectory(GTDRootLocator::fallback())
    // The sections share the task list's read, which the home page may be
    // waiting for: at the usual priority. The bridge's counts are waited
    // for by nobody else: at a low one.
    , m_sectionsJob(new SerialJob(this))
    , m_bridgeJob(new SerialJob(this, &lowPriorityPool()))
    , m_rootJob(new SerialJob(this))
{
    connect(m_sectionsJob, &SerialJob::idle, this, &GTDStore::updateRefreshing);
    connect(m_bridgeJob, &SerialJob::idle, this, &GTDStore::updateRefreshing);
    NotificationCenter::instance().observe(profileSwitchedNotification, this, [this](const Notification &) {
        // The generation grows before the new lookup starts, so answers still on their way no
        // longer match and cannot bring back the old profile's root.
        auto again = [this] {
            ++m_rootGeneration;
            m_rootKnown = false;
            lookUpRoot();
        };
        // The members are changed only on the store's own thread; when the observer runs on
        // another one, the work is queued over.
        if (QThread::currentThread() == thread())
            again();
        else
            QMetaObject::invokeMethod(this, again, Qt::QueuedConnection);
    });
    loadPreferences();
    // The first refresh does not wait for this answer. It starts with the fallback folder, and the
    // lookup refreshes again if the root turns out to differ while the lists are not from the
    // index.
    lookUpRoot();
    refresh();
}

GTDStore::~GTDStore()
{
    // A load still reading the index finishes first; the index reader may
    // go with the store.
    m_indexLease.revoke();
}

bool GTDStore::isRefreshing() const
{
    return m_refreshing;
}

void GTDStore::updateRefreshing()
{
    // refresh() calls this to raise the flag and each job's idle signal calls it to lower it, so
    // the flag falls only when both jobs are done.
    const bool refreshing = m_sectionsJob->isBusy() || m_bridgeJob->isBusy();
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT isRefreshingChanged();
}

QList<GTDTask> GTDStore::tasks(SectionType section) const
{
    switch (section) {
    case SectionType::overdue:
        return m_overdueTasks;
    case SectionType::inbox:
        return m_inboxTasks;
    case SectionType::next:
        return m_nextTasks;
    case SectionType::projects:
        return m_projectTasks;
    case SectionType::waiting:
        return m_waitingTasks;
    case SectionType::someday:
        return m_somedayTasks;
    }
    return {};
}

qint64 GTDStore::inboxZeroCount() const
{
    // With 4 inbox entries, 2 open reminders and two accounts holding 3 and 1 unread, the result
    // is 10.
    qint64 count = m_metrics.inbox + m_reminderStats.incomplete;
    for (const MailAccount &account : m_mailStats.accounts)
        count += account.inboxUnread;
    return count;
}

void GTDStore::toggleSection(SectionType section)
{
    // remove() tells whether the section was in the set, so one call both tests for it and
    // collapses it.
    if (!m_expandedSections.remove(section))
        m_expandedSections.insert(section);
    Q_EMIT expandedSectionsChanged();
    savePreferences();
}

void GTDStore::savePreferences()
{
    Defaults &defaults = Defaults::standard();
    defaults.setValue(sectionOrderKey, SectionPreferences::encode(m_sectionOrder));
    // A set has no fixed order, so this list may be stored in a different order each time; that is
    // harmless, as loading puts it back into a set.
    defaults.setValue(expandedSectionsKey, SectionPreferences::encode(m_expandedSections.values()));
}

void GTDStore::loadPreferences()
{
    const Defaults &defaults = Defaults::standard();
    // When no order can be decoded, the one set by the constructor stays and no signal is sent.
    if (const auto order = SectionPreferences::decode(defaults.value(sectionOrderKey))) {
        m_sectionOrder = *order;
        Q_EMIT sectionOrderChanged();
    }
    const auto expanded = SectionPreferences::decode(defaults.value(expandedSectionsKey));
    m_expandedSections = expanded ? QSet<SectionType>(expanded->begin(), expanded->end())
                                  : QSet<SectionType>{SectionType::overdue, SectionType::next};
    Q_EMIT expandedSectionsChanged();
}

void GTDStore::lookUpRoot()
{
    // Taken now, on the main thread, so that the answer can be matched with the profile it was
    // asked under.
    const quint64 generation = m_rootGeneration;
    m_rootJob->request([this, generation]() -> SerialJob::Deliver {
        const std::optional<QString> root = GTDRootLocator::configured();
        // acceptRoot() has to come before the test of m_lastLoadFromIndex: it stores the root even
        // when no refresh follows. Lists that came from the index need no new load, whereas a scan
        // of the org files depends on the root.
        return [this, generation, root] {
            // While halvornd does not answer, the last root it named stays.
            if (root && acceptRoot(generation, *root) && !m_lastLoadFromIndex)
                refresh();
        };
    });
}

// True only when the path really moved. If halvornd names the very folder already in use, this
// returns false, yet the root now counts as known and later writes no longer ask for it.
bool GTDStore::acceptRoot(quint64 generation, const QString &root)
{
    if (generation != m_rootGeneration)
        return false;   // asked before a profile switch
    const bool changed = root != m_gtdDirectory;
    m_gtdDirectory = root;
    m_rootKnown = true;
    return changed;
}

void GTDStore::refresh()
{
    // The job gets copies of the paths and of the root state, so it does not read those members
    // while the main thread may change them.
    SectionsLoader::Request request;
    request.index = m_index;
    request.metricsPath = m_halvornCachePath;
    request.lastRoot = m_gtdDirectory;
    request.rootKnown = m_rootKnown;
    const quint64 generation = m_rootGeneration;
    // The lease travels with the job; the destructor revokes it to keep the index from being read
    // after the store is gone.
    m_sectionsJob->request([this, request, lease = m_indexLease, generation]() -> SerialJob::Deliver {
        const SectionsLoader::Result result = SectionsLoader::load(request, lease);
        return [this, result, generation] { publishSections(result, generation); };
    });
    m_bridgeJob->request([this]() -> SerialJob::Deliver {
        const SectionBridgeStats::Fetched fetched = SectionBridgeStats::fetch();
        return [this, fetched] { publishBridge(fetched.accounts, fetched.reminders); };
    });
    updateRefreshing();
}

void GTDStore::publishSections(const SectionsLoader::Result &result, quint64 rootGeneration)
{
    // A load may have asked halvornd for the root itself. The answer passes the same generation
    // check as a lookup's, so a load begun before a profile switch cannot set the root.
    if (result.answeredRoot)
        acceptRoot(rootGeneration, *result.answeredRoot);
    m_lastLoadFromIndex = result.fromIndex;
    // Metrics and lists are published independently: a load that brings only one of them leaves
    // the other as it was.
    if (result.metrics)
        setMetrics(*result.metrics);
    if (const auto &lists = result.lists) {
        setList(m_overdueTasks, lists->overdue, &GTDStore::overdueTasksChanged);
        setList(m_inboxTasks, lists->inbox, &GTDStore::inboxTasksChanged);
        setList(m_nextTasks, lists->next, &GTDStore::nextTasksChanged);
        setList(m_waitingTasks, lists->waiting, &GTDStore::waitingTasksChanged);
        setList(m_somedayTasks, lists->someday, &GTDStore::somedayTasksChanged);
        setList(m_projectTasks, lists->projects, &GTDStore::projectTasksChanged);
        setList(m_doneTasks, lists->done, &GTDStore::doneTasksChanged);
    }
    // Costs little after each load, since arm() returns at once while the watch still holds.
    if (m_fileMonitor)
        m_fileMonitor->arm();   // a watched file that was missing or replaced
    delivered();
}

void GTDStore::publishBridge(const std::optional<QList<MailAccount>> &accounts,
                             const std::optional<ReminderStats> &reminders)
{
    // Each half stands alone, so missing mail counts do not hold back fresh reminder counts.
    if (accounts) {
        m_mailStats.accounts = *accounts;
        Q_EMIT mailStatsChanged();
    }
    if (reminders) {
        m_reminderStats = *reminders;
        Q_EMIT reminderStatsChanged();
    }
    delivered();
}

void GTDStore::delivered()
{
    // Runs for both jobs, even when a load brought nothing new, so the time marks the last
    // delivery and not the last change.
    m_lastUpdate = QDateTime::currentDateTime();
    Q_EMIT lastUpdateChanged();
    if (onUpdate)
        onUpdate();
}

void GTDStore::setMetrics(const GTDMetrics &metrics)
{
    m_metrics = metrics;
    Q_EMIT metricsChanged();
}

void GTDStore::setList(QList<GTDTask> &field, const QList<GTDTask> &value, void (GTDStore::*signal)())
{
    // The signal is sent without comparing first. Records get a new id whenever they are built, so
    // a reread list would differ from the old one even if the org entries were the same.
    field = value;
    Q_EMIT(this->*signal)();
}

void GTDStore::report(const GTDWriteResult &result)
{
    for (const QString &error : result.errors)
        qInfo().noquote() << QStringLiteral("[GTDStore] ") + error;
}

void GTDStore::runWrite(std::function<GTDWriteResult(const QString &root)> write, WriteDone done)
{
    // The store may be destroyed while the write is queued or running. The pointer is therefore
    // tested only back on the main thread, and the write itself works from captured values alone.
    const QPointer<GTDStore> self(this);
    const QString lastRoot = m_gtdDirectory;
    const bool rootKnown = m_rootKnown;
    const quint64 generation = m_rootGeneration;
    storeWritePool()->start([self, write = std::move(write), done = std::move(done), lastRoot, rootKnown,
                             generation] {
        // Never into a fixed folder while halvornd names another root: ask
        // it first when it has not answered yet.
        std::optional<QString> answered;
        if (!rootKnown)
            answered = GTDRootLocator::configured();
        // Without an answer the write goes to the root that was current when it was asked for, not
        // when the queue reached it.
        const GTDWriteResult result = write(answered.value_or(lastRoot));
        runOnMain(nullptr, [self, done, answered, generation, result] {
            // The write has already happened by now; with the store gone, its outcome is not
            // reported and `done` is not called.
            if (!self)
                return;
            if (answered)
                self->acceptRoot(generation, *answered);
            self->report(result);
            if (done)
                done(result);
            // Comes after `done`, so the callback still sees the lists from before the write.
            self->refresh();
        });
    });
}

void GTDStore::addToInbox(const QString &title, WriteDone done)
{
    runWrite([title](const QString &root) { return InboxCapture::append(root + QStringLiteral("/Inbox.org"), title); },
             std::move(done));
}

void GTDStore::archiveDoneTasks(WriteDone done)
{
    // The stamp and the list are both fixed at the time of the request, so waiting behind other
    // writes or a reload in between does not change what is archived or the time noted.
    const QString stamp = QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd ddd HH:mm"));
    const QList<GTDTask> records = m_doneTasks;
    runWrite(
        [records, stamp](const QString &root) {
            // Entries read from halvornd's index are archived by halvornd
            // (which also recounts the project's statistics cookie); only
            // those read from the org files themselves, while the index
            // could not be opened, are moved here.
            QList<GTDTask> scanned;
            for (const GTDTask &record : records) {
                if (record.taskId.isEmpty())
                    scanned.append(record);
            }
            GTDWriteResult result = HalvorndArchive::archive(records);
            if (!scanned.isEmpty()) {
                const GTDWriteResult moved =
                    DoneEntryArchiver::archive(scanned, root + QStringLiteral("/Archive.org"), root, stamp);
                // The two outcomes are merged for the caller: 3 entries archived by halvornd and 2
                // moved here give 5, and an error from either side makes success() false.
                result.archived += moved.archived;
                result.errors += moved.errors;
            }
            return result;
        },
        std::move(done));
}

void GTDStore::startMonitoring()
{
    // Calling this again starts over: the old monitor and timer are deleted first, so refreshes
    // are not doubled.
    startFileMonitor();
    if (m_refreshTimer)
        m_refreshTimer->stop();
    delete m_refreshTimer;
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(refreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &GTDStore::refresh);
    m_refreshTimer->start();
}

void GTDStore::startFileMonitor()
{
    delete m_fileMonitor;
    // The order matters, as arm() takes the first path that exists: the metrics file is watched
    // only if the index cannot be.
    m_fileMonitor = new GTDFileMonitor({m_index->dbPath(), m_halvornCachePath}, this);
    connect(m_fileMonitor, &GTDFileMonitor::changed, this, &GTDStore::refresh);
    m_fileMonitor->arm();
}

#include "moc_GTDStore.cpp"
