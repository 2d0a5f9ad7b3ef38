#include "halvornd/store/WalkFence.h"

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
    struct stat st {};
    for (QByteArray path = realRoot; !path.isEmpty();) {
        if (::stat(path.constData(), &st) == 0 && path != realRoot)
            m_ancestors.insert({st.st_dev, st.st_ino});
        if (path == "/")
            break;
        const qsizetype slash = path.lastIndexOf('/');
        path = slash <= 0 ? QByteArray("/") : path.left(slash);
    }
    // devtmpfs calls itself tmpfs: /dev is known by its device instead,
    // unless the root lies on it.
    struct stat root {};
    struct stat dev {};
    struct stat top {};
    if (::stat("/dev", &dev) == 0 && ::stat("/", &top) == 0 && dev.st_dev != top.st_dev
        && (::stat(realRoot.constData(), &root) != 0 || root.st_dev != dev.st_dev))
        m_pseudo.insert({dev.st_dev, true});
}

QString WalkFence::refusal(const QByteArray &path, const struct stat &st)
{
    if (m_ancestors.count({st.st_dev, st.st_ino}))
        return QStringLiteral("it is a folder that holds the GTD folder");
    auto known = m_pseudo.find(st.st_dev);
    if (known == m_pseudo.end()) {
        struct statfs fs {};
        known = m_pseudo.insert({st.st_dev, ::statfs(path.constData(), &fs) == 0 && isPseudoFileSystem(fs.f_type)})
                    .first;
    }
    return known->second ? QStringLiteral("it lies on a file system of the kernel's state, not of files") : QString();
}
