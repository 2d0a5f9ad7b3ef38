#include "halvornd/store/WalkFence.h"

#include "platform/BoundedFileAccess.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <optional>

#include <linux/magic.h>
#include <sys/statfs.h>

namespace {

// File systems that show the kernel's state rather than files: their folders
// hold every process's working folder and root (proc), loops and endless
// files. No walk enters them, however they are reached.
bool isPseudoFileSystem(__fsword_t type)
{
    switch (static_cast<unsigned long>(type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case AAFS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case RDTGROUP_SUPER_MAGIC:
    case OPENPROM_SUPER_MAGIC:
    case USBDEVICE_SUPER_MAGIC:
    case BINDERFS_SUPER_MAGIC:
    case HUGETLBFS_MAGIC:
    case 0x62656570UL: // configfs
    case 0x65735543UL: // fusectl
    case 0x19800202UL: // mqueue
        return true;
    default:
        return false;
    }
}

} // namespace

WalkFence::WalkFence(const QByteArray &realRoot)
{
    // Every folder holding the root, "/dev" and "/" and the root itself, each
    // looked at as a folder of its own (a trailing '/'): a mount on the way
    // that does not answer is given up on alone.
    QList<QByteArray> ancestors;
    for (QByteArray path = realRoot; !path.isEmpty();) {
        if (path != realRoot)
            ancestors.append(path);
        if (path == "/")
            break;
        const qsizetype slash = path.lastIndexOf('/');
        path = slash <= 0 ? QByteArray("/") : path.left(slash);
    }
    QStringList keyed;
    for (const QByteArray &path : std::as_const(ancestors))
        keyed << QFile::decodeName(path) + QLatin1Char('/');
    keyed << QStringLiteral("/dev/") << QStringLiteral("//") << QFile::decodeName(realRoot) + QLatin1Char('/');
    const auto stats = BoundedFileAccess::runEach<std::optional<struct stat>>(keyed, [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path.chopped(1)).constData(), &st) == 0 ? std::optional(st) : std::nullopt;
    });
    const auto statAt = [&stats](qsizetype i) -> const struct stat * {
        const auto &st = stats.at(size_t(i));
        return st && *st ? &**st : nullptr;
    };
    for (qsizetype i = 0; i < ancestors.size(); ++i)
        if (const struct stat *st = statAt(i))
            m_ancestors.insert({st->st_dev, st->st_ino});
    // devtmpfs calls itself tmpfs: /dev is known by its device instead,
    // unless the root lies on it.
    const struct stat *dev = statAt(ancestors.size());
    const struct stat *top = statAt(ancestors.size() + 1);
    const struct stat *root = statAt(ancestors.size() + 2);
    if (dev && top && dev->st_dev != top->st_dev && (!root || root->st_dev != dev->st_dev))
        m_devices.insert({dev->st_dev, FileSystem::KernelState});
}

QString WalkFence::refusal(const QByteArray &path, const struct stat &st, bool *answers)
{
    *answers = true;
    if (m_ancestors.count({st.st_dev, st.st_ino}))
        return QStringLiteral("it is a folder that holds the GTD folder");
    auto known = m_devices.find(st.st_dev);
    if (known == m_devices.end()) {
        // The first folder of a device met in this walk: what file system it
        // is, asked once per device.
        const auto type = BoundedFileAccess::run<std::optional<__fsword_t>>(
            QFile::decodeName(path) + QLatin1Char('/'), [](const QString &keyed) -> std::optional<__fsword_t> {
                struct statfs fs {};
                if (::statfs(QFile::encodeName(keyed.chopped(1)).constData(), &fs) != 0)
                    return std::nullopt;
                return fs.f_type;
            });
        const FileSystem kind = !type                               ? FileSystem::NotAnswering
            : *type && isPseudoFileSystem(**type)                     ? FileSystem::KernelState
                                                                      : FileSystem::Files;
        known = m_devices.insert({st.st_dev, kind}).first;
    }
    switch (known->second) {
    case FileSystem::KernelState:
        return QStringLiteral("it lies on a file system of the kernel's state, not of files");
    case FileSystem::NotAnswering:
        *answers = false;
        return {};
    case FileSystem::Files:
        break;
    }
    return {};
}
