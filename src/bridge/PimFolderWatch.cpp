#include "bridge/PimFolderWatch.h"

#include "platform/BoundedFileAccess.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose changes made elsewhere inotify does not report.
bool isRemote(const QString &folder)
{
    struct statfs info{};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return true;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE
    case 0x01021997UL: // 9P
    case 0x73757245UL: // Coda
    case 0x564C0000UL: // NCP
        return true;
    default:
        return false;
    }
}
}

PimFolderWatch &PimFolderWatch::shared()
{
    static PimFolderWatch watch;
    return watch;
}

PimFolderWatch::~PimFolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PimFolderWatch::drainLocked()
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: every folder may have changed.
                for (auto it = m_versions.begin(); it != m_versions.end(); ++it)
                    it.value() = ++m_counter;
                continue;
            }
            const auto folder = m_folderOf.constFind(event->wd);
            if (folder == m_folderOf.constEnd())
                continue;
            m_versions[*folder] = ++m_counter;
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The folder is gone or elsewhere: watch it afresh next time.
                const QString path = *folder;
                if (!(event->mask & IN_IGNORED))
                    ::inotify_rm_watch(m_fd, event->wd);
                m_folderOf.remove(event->wd);
                m_watchOf.remove(path);
                m_versions.remove(path);
            }
        }
    }
}

quint64 PimFolderWatch::version(const QString &folder)
{
    return versions({folder}).value(0);
}

QList<quint64> PimFolderWatch::versions(const QStringList &folders)
{
    QStringList unwatched;
    {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0 && !m_failed) {
            m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            m_failed = m_fd < 0;
        }
        if (m_fd < 0)
            return QList<quint64>(folders.size(), 0);
        for (const QString &folder : folders)
            if (!m_versions.contains(folder))
                unwatched.append(folder);
    }
    // Which of the folders not watched yet are local, asked outside the lock
    // and bounded: a network folder whose server stopped answering (its
    // statfs waits) holds only the request that asked about it, and counts
    // as not answering, as everything in it does, until it answers.
    QSet<QString> local;
    for (const QString &folder : std::as_const(unwatched)) {
        const std::optional<bool> remote = BoundedFileAccess::run<bool>(folder + QLatin1Char('/'), &isRemote);
        if (remote && !*remote)
            local.insert(folder);
    }
    std::lock_guard lock(m_mutex);
    QList<quint64> result(folders.size(), 0);
    drainLocked();
    for (qsizetype i = 0; i < folders.size(); ++i)
        result[i] = versionLocked(folders.at(i), local.contains(folders.at(i)));
    return result;
}

quint64 PimFolderWatch::versionLocked(const QString &folder, bool local)
{
    if (const auto found = m_versions.constFind(folder); found != m_versions.constEnd())
        return *found;
    if (!local)
        return 0;
    const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kMask);
    if (wd < 0)
        return 0;
    // One folder reached by two paths shares a watch descriptor: keep the
    // latest path; the other is watched afresh when asked for again.
    if (const auto other = m_folderOf.constFind(wd); other != m_folderOf.constEnd()) {
        m_watchOf.remove(*other);
        m_versions.remove(*other);
    }
    m_watchOf.insert(folder, wd);
    m_folderOf.insert(wd, folder);
    const quint64 version = ++m_counter;
    m_versions.insert(folder, version);
    return version;
}
