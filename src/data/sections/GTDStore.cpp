#include "data/sections/GTDStore.h"

#include "data/BridgeClient.h"
#include "data/sections/DoneEntryArchiver.h"
#include "data/sections/GTDFileMonitor.h"
#include "data/sections/GTDRootLocator.h"
#include "data/sections/HalvornDB.h"
#include "data/sections/InboxCapture.h"
#include "data/sections/OrgSectionScanner.h"
#include "data/sections/SectionBridgeStats.h"
#include "data/sections/SectionPreferences.h"
#include "platform/Defaults.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimer>

namespace {

constexpr int stateListLimit = 15;
constexpr int refreshIntervalMs = 30000;

void log(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace

const QString GTDStore::sectionOrderKey = QStringLiteral("Tarsel.sectionOrder");
const QString GTDStore::expandedSectionsKey = QStringLiteral("Tarsel.expandedSections");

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
{
    loadPreferences();
    refresh();
}

GTDStore::~GTDStore() = default;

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
    qint64 count = m_metrics.inbox + m_reminderStats.incomplete;
    for (const MailAccount &account : m_mailStats.accounts)
        count += account.inboxUnread;
    return count;
}

void GTDStore::toggleSection(SectionType section)
{
    if (!m_expandedSections.remove(section))
        m_expandedSections.insert(section);
    Q_EMIT expandedSectionsChanged();
    savePreferences();
}

void GTDStore::savePreferences()
{
    Defaults &defaults = Defaults::standard();
    defaults.setValue(sectionOrderKey, SectionPreferences::encode(m_sectionOrder));
    defaults.setValue(expandedSectionsKey, SectionPreferences::encode(m_expandedSections.values()));
}

void GTDStore::loadPreferences()
{
    const Defaults &defaults = Defaults::standard();
    if (const auto order = SectionPreferences::decode(defaults.value(sectionOrderKey))) {
        m_sectionOrder = *order;
        Q_EMIT sectionOrderChanged();
    }
    const auto expanded = SectionPreferences::decode(defaults.value(expandedSectionsKey));
    m_expandedSections = expanded ? QSet<SectionType>(expanded->begin(), expanded->end())
                                  : QSet<SectionType>{SectionType::overdue, SectionType::next};
    Q_EMIT expandedSectionsChanged();
}

void GTDStore::resolveGtdDirectory()
{
    // A profile switch changes the root; while halvornd does not answer the
    // last root it named stays in use.
    if (const auto root = GTDRootLocator::configured())
        m_gtdDirectory = *root;
}

void GTDStore::refresh()
{
    resolveGtdDirectory();
    if (m_index->isConnected()) {
        loadFromSQLite();
    } else {
        loadMetricsFromHalvorn();
        scanOrgFiles();
    }
    loadMailFromBridge();
    loadRemindersFromBridge();
    m_lastUpdate = QDateTime::currentDateTime();
    Q_EMIT lastUpdateChanged();
    if (m_fileMonitor)
        m_fileMonitor->arm();   // a watched file that was missing or replaced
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
    field = value;
    Q_EMIT(this->*signal)();
}

void GTDStore::loadFromSQLite()
{
    if (const auto metrics = m_index->getMetrics())
        setMetrics(*metrics);
    setList(m_overdueTasks, m_index->getOverdueTasks(), &GTDStore::overdueTasksChanged);
    setList(m_inboxTasks, m_index->getInboxTasks(), &GTDStore::inboxTasksChanged);
    setList(m_nextTasks, m_index->getTasksByState(TaskState::next, stateListLimit), &GTDStore::nextTasksChanged);
    setList(m_waitingTasks, m_index->getTasksByState(TaskState::waiting, stateListLimit),
            &GTDStore::waitingTasksChanged);
    setList(m_somedayTasks, m_index->getTasksByState(TaskState::someday, stateListLimit),
            &GTDStore::somedayTasksChanged);
    setList(m_projectTasks, m_index->getProjectTasks(), &GTDStore::projectTasksChanged);
    setList(m_doneTasks, m_index->getDoneTasks(), &GTDStore::doneTasksChanged);
}

void GTDStore::loadMetricsFromHalvorn()
{
    QFile file(m_halvornCachePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString error;
    if (const auto metrics = GTDMetrics::fromJsonBytes(file.readAll(), &error))
        setMetrics(*metrics);
    else
        log(QStringLiteral("Tarsel: Failed to decode Halvorn cache: ") + error);
}

void GTDStore::scanOrgFiles()
{
    const auto sections = OrgSectionScanner::scan(m_gtdDirectory, QDateTime::currentDateTime());
    if (!sections)
        return;
    setList(m_nextTasks, sections->next, &GTDStore::nextTasksChanged);
    setList(m_waitingTasks, sections->waiting, &GTDStore::waitingTasksChanged);
    setList(m_overdueTasks, sections->overdue, &GTDStore::overdueTasksChanged);
    setList(m_projectTasks, sections->projects, &GTDStore::projectTasksChanged);
    setList(m_somedayTasks, sections->someday, &GTDStore::somedayTasksChanged);
    setList(m_inboxTasks, sections->inbox, &GTDStore::inboxTasksChanged);
    setList(m_doneTasks, sections->done, &GTDStore::doneTasksChanged);
}

void GTDStore::loadMailFromBridge()
{
    const auto reply = BridgeClient::query(QStringLiteral("mail"), QStringLiteral("accounts"));
    if (!reply)
        return;
    if (const auto accounts = SectionBridgeStats::mailAccounts(*reply)) {
        m_mailStats.accounts = *accounts;
        Q_EMIT mailStatsChanged();
    }
}

void GTDStore::loadRemindersFromBridge()
{
    const auto reply = BridgeClient::query(QStringLiteral("reminders"), QStringLiteral("list"));
    if (!reply)
        return;
    if (const auto stats = SectionBridgeStats::reminders(*reply)) {
        m_reminderStats = *stats;
        Q_EMIT reminderStatsChanged();
    }
}

void GTDStore::report(const GTDWriteResult &result)
{
    for (const QString &error : result.errors)
        log(QStringLiteral("[GTDStore] ") + error);
}

GTDWriteResult GTDStore::addToInbox(const QString &title)
{
    resolveGtdDirectory();
    const GTDWriteResult result = InboxCapture::append(m_gtdDirectory + QStringLiteral("/Inbox.org"), title);
    report(result);
    refresh();
    return result;
}

GTDWriteResult GTDStore::archiveDoneTasks()
{
    resolveGtdDirectory();
    const QString stamp = QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd ddd HH:mm"));
    const GTDWriteResult result =
        DoneEntryArchiver::archive(m_doneTasks, m_gtdDirectory + QStringLiteral("/Archive.org"), m_gtdDirectory, stamp);
    report(result);
    refresh();
    return result;
}

void GTDStore::startMonitoring()
{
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
    m_fileMonitor = new GTDFileMonitor({m_index->dbPath(), m_halvornCachePath}, this);
    connect(m_fileMonitor, &GTDFileMonitor::changed, this, &GTDStore::refresh);
    m_fileMonitor->arm();
}
