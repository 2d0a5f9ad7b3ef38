#include "data/HalvornChangeMonitor.h"

#include "data/DaemonExchange.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/InfoLog.h"
#include "data/SocketReplyText.h"
#include "platform/Dispatch.h"
#include "platform/ReplyReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QPointer>

#include <utility>

#include <sys/stat.h>

namespace {

// halvornd waits 200 ms after the last changed file before it writes a
// batch, and writes the index and then the metrics file: events closer than
// this belong to one batch.
constexpr int defaultDebounceMs = 150;

} // namespace

HalvornChangeMonitor::HalvornChangeMonitor(const QString &cacheDir, QObject *parent)
    : QObject(parent)
    , m_cacheDir(cacheDir.isEmpty() ? defaultCacheDir() : cacheDir)
    , m_indexPath(QDir(m_cacheDir).filePath(QStringLiteral("halvorn.db")))
    , m_metricsPath(QDir(m_cacheDir).filePath(QStringLiteral("gtd.json")))
    , m_debounce(this)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(defaultDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &HalvornChangeMonitor::check);
}

HalvornChangeMonitor::~HalvornChangeMonitor() = default;

HalvornChangeMonitor &HalvornChangeMonitor::shared()
{
    static HalvornChangeMonitor *instance = [] {
        auto *monitor = new HalvornChangeMonitor;
        adoptOnMainThread(monitor);
        return monitor;
    }();
    return *instance;
}

QString HalvornChangeMonitor::defaultCacheDir()
{
    return QDir::homePath() + QStringLiteral("/.cache/halvorn");
}

void HalvornChangeMonitor::setDebounceInterval(int milliseconds)
{
    m_debounce.setInterval(milliseconds);
}

HalvornChangeMonitor::Stamp HalvornChangeMonitor::stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return Stamp{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                 quint64(info.st_ino)};
}

void HalvornChangeMonitor::start()
{
    stop();
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &HalvornChangeMonitor::onEvent);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &HalvornChangeMonitor::onEvent);
    m_index = stampOf(m_indexPath);
    m_metrics = stampOf(m_metricsPath);
    rearm();
}

void HalvornChangeMonitor::stop()
{
    m_debounce.stop();
    m_checkAgain = false;
    delete m_watcher;
    m_watcher = nullptr;
}

bool HalvornChangeMonitor::isWatching() const
{
    return m_watcher && m_watcher->directories().contains(m_cacheDir);
}

// The folder may appear only when halvornd first starts, and a file renamed
// over the watched one drops its watch: both are put back at every event.
void HalvornChangeMonitor::rearm()
{
    if (!m_watcher)
        return;
    if (!m_watcher->directories().contains(m_cacheDir)) {
        if (QFileInfo::exists(m_cacheDir)) {
            m_watcher->addPath(m_cacheDir);
        } else {
            // halvornd creates it: wait for it in the folder above.
            const QString parent = QFileInfo(m_cacheDir).absolutePath();
            if (!m_watcher->directories().contains(parent) && QFileInfo::exists(parent))
                m_watcher->addPath(parent);
        }
    }
    for (const QString &path : {m_indexPath, m_metricsPath}) {
        if (!m_watcher->files().contains(path) && QFileInfo::exists(path))
            m_watcher->addPath(path);
    }
}

void HalvornChangeMonitor::onEvent()
{
    rearm();
    const Stamp index = stampOf(m_indexPath);
    const Stamp metrics = stampOf(m_metricsPath);
    if (index == m_index && metrics == m_metrics)
        return;   // another file of the folder
    m_index = index;
    m_metrics = metrics;
    m_debounce.start();
}

std::optional<HalvornChangeMonitor::DataVersion> HalvornChangeMonitor::askVersion(const QString &socketPath)
{
    const auto reply = DaemonExchange::send(socketPath, HalvornRequest::metrics().toJson(), HalvornClient::timeout(),
                                            {QStringLiteral("[HalvornChangeMonitor] "),
                                             QStringLiteral("Failed to connect to socket: ")});
    const auto object = reply ? SocketReplyText::object(*reply) : std::nullopt;
    if (!object || object->value(QStringLiteral("success")) != QJsonValue(true))
        return std::nullopt;
    const QJsonObject data = object->value(QStringLiteral("data")).toObject();
    const auto startedAt = ReplyReader::wholeNumber(data.value(QStringLiteral("started_at")));
    const auto generation = ReplyReader::wholeNumber(data.value(QStringLiteral("generation")));
    if (!startedAt || !generation)
        return std::nullopt;
    return DataVersion{*startedAt, *generation};
}

// One question at a time; a burst that ends meanwhile asks again after it,
// so the last answer is never older than the last event.
void HalvornChangeMonitor::check()
{
    if (m_checking) {
        m_checkAgain = true;
        return;
    }
    m_checking = true;
    const QString socketPath = QDir(m_cacheDir).filePath(QStringLiteral("halvorn.sock"));
    const QPointer<HalvornChangeMonitor> self(this);
    runInBackground([self, socketPath] {
        const auto version = askVersion(socketPath);
        runOnMain(self, [self, version] { self->checked(version); });
    });
}

void HalvornChangeMonitor::checked(const std::optional<DataVersion> &version)
{
    m_checking = false;
    ++m_checksDone;
    if (!m_watcher)
        return; // stopped meanwhile
    bool changed = true;
    if (version) {
        // Before any answer, a run at generation 0 still serves its first
        // scan: what every screen loaded, since none is answered earlier.
        changed = m_seen ? *m_seen != *version : version->generation != 0;
        m_seen = version;
    }
    if (changed)
        announce();
    if (std::exchange(m_checkAgain, false))
        check();
}

void HalvornChangeMonitor::announce()
{
    InfoLog::log(QStringLiteral("[HalvornChangeMonitor] halvornd's data changed; announcing it"));
    GTDOps::shared().notifyBulkChange();
    Q_EMIT changeAnnounced();
}

#include "moc_HalvornChangeMonitor.cpp"
