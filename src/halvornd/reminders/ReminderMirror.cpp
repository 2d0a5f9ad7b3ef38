/*
 * Keeps a folder of org files in step with the reminder lists enabled in the configuration. A
 * thread of its own sleeps in run() until a request, the interval or a stop wakes it, then calls
 * refresh(), which plans one file per enabled list, fetches the reminders, writes the files and
 * removes mirror files that no plan names. m_mutex guards only the wake-up flags, m_refreshMutex
 * lets one refresh run at a time, and the writer lock covers the file work but not the talk with
 * the bridge. Write-backs are counted so that reminders fetched before one are not written after
 * it.
 */
#include "halvornd/reminders/ReminderMirror.h"

#include "orgtext/ReminderMirrorMark.h"
#include "platform/BoundedFileAccess.h"

#include "halvornd/config/ConfigStore.h"
#include "halvornd/org/OrgFileWriter.h"
#include "halvornd/reminders/MirrorFileUpdater.h"
#include "halvornd/reminders/MirrorNames.h"
#include "halvornd/reminders/ReminderRecord.h"
#include "halvornd/reminders/ReminderWriteBack.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/EntryWriter.h"
#include "halvornd/store/GtdStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSet>

namespace {

const QString mirrorComponent = QStringLiteral("mirror");

// Attempts of a refresh that keeps meeting write-backs.
constexpr int refreshAttempts = 3;

} // namespace

ReminderMirror::ReminderMirror(GtdStore &store, ConfigStore &config, BridgeLink link, std::mutex &writerLock)
    : m_store(store), m_config(config), m_link(std::move(link)), m_writerLock(writerLock)
{
}

ReminderMirror::~ReminderMirror()
{
    // Destroying a std::thread that is still joinable ends the process, so the thread is joined
    // first.
    stop();
}

void ReminderMirror::start()
{
    // A second start() while the thread exists does nothing. After stop() has joined it, the
    // mirror can be started again, which is why m_stopping is cleared below. m_mutex does not
    // cover m_thread itself, so start() and stop() must not overlap.
    if (m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_requested = true;
    }
    m_thread = std::thread([this] { run(); });
}

void ReminderMirror::stop()
{
    {
        // The flag is set under the mutex so that run() cannot miss it between testing its
        // condition and falling asleep. A refresh under way looks at it between two lists, so the
        // join waits for the current request and the file work that follows.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ReminderMirror::requestRefresh()
{
    {
        std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_all();
}

GtdChanges::WriteBack ReminderMirror::writeBack()
{
    // The lambda keeps a pointer to this mirror, so the returned write-back must not be called
    // once the mirror is gone. It counts first and asks for a refresh second; the refresh that
    // follows then starts from the new count.
    ReminderWriteBack writeBack(m_link);
    writeBack.onWrittenBack = [this] {
        ++m_writeBacks;
        requestRefresh();
    };
    return writeBack;
}

std::chrono::seconds ReminderMirror::interval() const
{
    // A missing value, one that is no number and one with a fraction give 60 through toInt(). Zero
    // and negative values become 60 below, since an interval of 0 would have run() refresh without
    // a pause.
    const int seconds = m_config.value(QStringLiteral("integrations")).toObject().value(QStringLiteral("reminders"))
                            .toObject().value(QStringLiteral("sync_interval")).toInt(60);
    return std::chrono::seconds(seconds > 0 ? seconds : 60);
}

void ReminderMirror::run()
{
    using Clock = std::chrono::steady_clock;
    // A new enabled_lists block (seen by the daemon's config.yaml watcher or
    // a config command) arrives as requestRefresh().
    Clock::time_point next = Clock::now();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait_until(lock, next, [this] { return m_stopping || m_requested; });
        if (m_stopping)
            return;
        if (!(m_requested || Clock::now() >= next))
            continue;
        // Cleared before the refresh, not after it, so that a request arriving meanwhile stays set
        // and brings another round. The mutex is released because refresh() comes back to it
        // through stopping(), and requestRefresh() must not wait for the bridge.
        m_requested = false;
        lock.unlock();
        refresh();
        // The interval counts from the end of a refresh: with 60 seconds and a refresh of 10, two
        // of them begin 70 seconds apart.
        next = Clock::now() + interval();
        lock.lock();
    }
}

QString ReminderMirror::mirrorFolder() const
{
    // The path is built under the store's mutex, as the settings can be replaced by a
    // configuration change. Without a workspace it is empty, and refresh() then does nothing.
    std::lock_guard lock(m_store.mutex());
    const auto &workspaces = m_store.settings().workspaces;
    return workspaces.isEmpty() ? QString() : workspaces.first().root + QStringLiteral("/Reminders");
}

bool ReminderMirror::stopping()
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void ReminderMirror::noteBridge(bool reachable, const QString &error)
{
    // Only a change of state is logged: a bridge that stays away for ten refreshes gives one
    // warning, not ten. m_bridgeDown has no lock of its own and relies on refresh() holding
    // m_refreshMutex.
    if (!reachable && !m_bridgeDown)
        DaemonLog::warn(mirrorComponent, QStringLiteral("%1; the mirror files stay as they are").arg(error));
    else if (reachable && m_bridgeDown)
        DaemonLog::info(mirrorComponent, QStringLiteral("halvorn-bridge is reachable again"));
    m_bridgeDown = !reachable;
}

// Returns false when the lists cannot be had or a stop came. A single list that is unknown or
// unreadable only keeps fetched at false, and the others go on.
bool ReminderMirror::fetch(QList<Planned> &planned)
{
    const BridgeLink::Reply lists = m_link.request(QStringLiteral("reminders"), QStringLiteral("lists"));
    noteBridge(lists.reachable, lists.error);
    if (!lists.success) {
        if (lists.reachable)
            DaemonLog::warn(mirrorComponent, QStringLiteral("halvorn-bridge gave no reminder lists: %1").arg(lists.error));
        return false;
    }
    const QJsonArray known = lists.data.toObject().value(QStringLiteral("lists")).toArray();
    for (Planned &list : planned) {
        // The same plan is used again on the next attempt, so a true left from the last one would
        // let old reminders be written.
        list.fetched = false;
        if (stopping())
            return false;
        // An exact title wins over one that differs in case: with "Work" and "work" both on the
        // bridge, an enabled "work" takes the second, whichever comes first.
        QJsonObject match;
        for (const QJsonValue &v : known)
            if (v.toObject().value(QStringLiteral("title")).toString() == list.name) {
                match = v.toObject();
                break;
            }
        if (match.isEmpty())
            for (const QJsonValue &v : known)
                if (v.toObject().value(QStringLiteral("title")).toString().compare(list.name, Qt::CaseInsensitive) == 0) {
                    match = v.toObject();
                    break;
                }
        if (match.isEmpty())
            continue; // no such list (any more): its file stays as it is
        list.title = match.value(QStringLiteral("title")).toString();
        list.listId = match.value(QStringLiteral("id")).toString();
        // The list is asked for by the bridge's own spelling of its title, which may differ in
        // case from the enabled name.
        const BridgeLink::Reply reply = m_link.request(
            QStringLiteral("reminders"), QStringLiteral("list"),
            {{QStringLiteral("list"), list.title}, {QStringLiteral("include_completed"), false}});
        if (!reply.success) {
            noteBridge(reply.reachable, reply.error);
            if (reply.reachable)
                DaemonLog::warn(mirrorComponent, QStringLiteral("cannot read the list %1: %2").arg(list.name, reply.error));
            continue;
        }
        list.reminders = reply.data;
        list.fetched = true;
    }
    return true;
}

// The caller holds the writer lock. A RequestError is logged and ends this list only, so the
// remaining lists are still written.
void ReminderMirror::writeFile(const QString &folder, const Planned &list)
{
    const QString path = folder + QLatin1Char('/') + list.fileName;
    EntryWriter writer(m_store);
    const GtdSettings &settings = m_store.settings();
    const MirrorFileUpdater updater(list.name, list.listId, OrgKeywords(settings.todoKeywords, settings.doneKeywords));
    const QList<ReminderRecord> reminders = ReminderRecord::listFromData(list.reminders);
    try {
        writer.retrying([&] {
            // Read inside the lambda, so that a repeated run starts from the file as it is then.
            // The fingerprint of this read goes along with the write of the updated text.
            const EntryWriter::FileState file = writer.readFile(path);
            if (!file.exists) {
                writer.writeState(file, updater.created(reminders));
                return;
            }
            if (!ReminderMirrorMark::isIn(file.document.bytes())) {
                DaemonLog::warn(mirrorComponent, QStringLiteral("%1 is not a mirror file; the list %2 is not mirrored into it")
                                               .arg(path, list.name));
                return;
            }
            writer.write(path, file.fingerprint, updater.updated(file.document, reminders));
        });
    } catch (const RequestError &e) {
        DaemonLog::error(mirrorComponent, QStringLiteral("cannot mirror the list %1: %2").arg(list.name, e.message()));
    }
}

void ReminderMirror::removeOrphans(const QString &folder, const QList<Planned> &planned)
{
    // Built from the whole plan, fetched or not, so a list the bridge did not deliver keeps its
    // file.
    QSet<QString> keep;
    for (const Planned &list : planned)
        keep.insert(list.fileName);
    // Listed and read on helpers, each waited for at most the bound: the
    // writer lock is held, and a folder that does not answer must hold no
    // request and no stop. What does not answer is not deleted.
    const auto listed = BoundedFileAccess::run<QFileInfoList>(folder + QLatin1Char('/'), [](const QString &f) {
        return QDir(f.chopped(1)).entryInfoList({QStringLiteral("*.org")}, QDir::Files, QDir::Name);
    });
    if (!listed) {
        DaemonLog::warn(mirrorComponent, QStringLiteral("cannot list %1: %2").arg(folder, BoundedFileAccess::notAnsweringReason()));
        return;
    }
    for (const QFileInfo &info : *listed) {
        if (keep.contains(info.fileName()))
            continue;
        // No answer in time, a failed read and a file already gone all leave the file alone; only
        // content seen to carry the mark leads to a deletion.
        const auto read = BoundedFileAccess::run<OrgFileWriter::ReadResult>(info.filePath(), &OrgFileWriter::read);
        if (!read || !read->ok || !read->fingerprint.exists)
            continue;
        if (!ReminderMirrorMark::isIn(read->bytes))
            continue; // the user's own file
        const auto removed = BoundedFileAccess::run<bool>(info.filePath(), [](const QString &p) { return QFile::remove(p); });
        // Two results in one: no value means the removal did not answer in time, false means it
        // was refused. Only the first adds a reason to the warning.
        if (removed && *removed) {
            DaemonLog::info(mirrorComponent, QStringLiteral("deleted %1: its list is no longer enabled").arg(info.fileName()));
            m_store.reloadFile(info.filePath());
        } else {
            DaemonLog::warn(mirrorComponent, QStringLiteral("cannot delete %1%2")
                                                 .arg(info.filePath(), removed ? QString()
                                                                               : QStringLiteral(": ") + BoundedFileAccess::notAnsweringReason()));
        }
    }
}

void ReminderMirror::refresh()
{
    std::lock_guard serial(m_refreshMutex);
    // Every refresh ends with a numbered line, whichever way it ends, so a
    // reader of the debug log can tell the refreshes that began after a
    // change of theirs from one that was already under way.
    const auto done = qScopeGuard(
        [this] { DaemonLog::debug(mirrorComponent, QStringLiteral("refresh %1 done").arg(++m_refreshes)); });
    // Returning here also skips the removal of orphans, so turning the integration off leaves the
    // mirror files in place.
    if (!m_config.integrationEnabled(QStringLiteral("reminders")))
        return;
    const QString folder = mirrorFolder();
    if (folder.isEmpty())
        return;

    QList<Planned> planned;
    // Lists are told apart by file name, not title. Two that map to one file would overwrite each
    // other at every refresh, so the first in configuration order keeps it.
    QSet<QString> names;
    for (const QString &name : m_config.enabledReminderLists()) {
        const QString fileName = MirrorNames::fileName(name);
        if (names.contains(fileName)) {
            DaemonLog::warn(mirrorComponent, QStringLiteral("the lists %1 and another enabled list share the file %2; only the first is mirrored")
                                           .arg(name, fileName));
            continue;
        }
        names.insert(fileName);
        planned.append(Planned{name, fileName, {}, {}, false, {}});
    }

    for (int attempt = 0; attempt < refreshAttempts; ++attempt) {
        // Taken before the fetch and compared once the writer lock is held: 4 here and 5 there
        // means the fetched text may predate a change. If that happens on all three attempts
        // nothing is written, but the last write-back has already requested another refresh.
        const quint64 writeBacks = m_writeBacks.load();
        // Ends the attempts, not the refresh: the removal below depends on the configuration
        // alone.
        if (!fetch(planned))
            break;
        std::lock_guard writing(m_writerLock);
        if (m_writeBacks.load() != writeBacks)
            continue; // a reminder changed since it was fetched: fetch again
        int written = 0;
        for (const Planned &list : planned)
            if (list.fetched) {
                writeFile(folder, list);
                ++written;
            }
        DaemonLog::debug(mirrorComponent, QStringLiteral("refreshed %1 of %2 enabled lists").arg(written).arg(planned.size()));
        break;
    }

    // A configuration that cannot be read leaves no list enabled: delete nothing then.
    if (m_config.isParsable()) {
        // An empty but readable selection gets here with an empty plan, and every marked file in
        // the folder is then an orphan.
        std::lock_guard writing(m_writerLock);
        removeOrphans(folder, planned);
    }
}
