#include "halvornd/store/LocalZone.h"

#include <QHashFunctions>

#include <cstdlib>
#include <ctime>
#include <limits>

#include <sys/stat.h>

namespace {

qint64 coarseMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// 0 for no TZ at all, so that an unset and an empty variable differ.
quint64 tzHashOf(const char *tz)
{
    return tz ? quint64(qHash(QByteArrayView(tz), 0)) | 1 : 0;
}

} // namespace

LocalZone::LocalZone(QByteArray systemZoneFile, int recheckMs)
    : m_systemZoneFile(std::move(systemZoneFile))
    , m_recheckMs(recheckMs)
    , m_checkedAtMs(std::numeric_limits<qint64>::min() / 2)
{
}

LocalZone &LocalZone::system()
{
    static LocalZone zone;
    return zone;
}

LocalZone::FileIdentity LocalZone::identityOf(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {};
    return {true,
            st.st_dev,
            st.st_ino,
            st.st_size,
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

quint64 LocalZone::generation()
{
    const char *tz = ::getenv("TZ");
    const quint64 tzHash = tzHashOf(tz);
    const qint64 now = coarseMs();
    if (tzHash == m_tzHash.load(std::memory_order_acquire)
        && now - m_checkedAtMs.load(std::memory_order_relaxed) < m_recheckMs)
        return m_generation.load(std::memory_order_acquire);

    std::lock_guard lock(m_mutex);
    bool changed = m_generation.load(std::memory_order_relaxed) == 0 || (tz != nullptr) != m_hasTz
        || (tz && m_tz != tz);
    // With TZ set the C library reads its zone once and keeps it while the
    // variable stays the same; without, it reads the system's file again
    // when that changed.
    const FileIdentity file = tz ? FileIdentity{} : identityOf(m_systemZoneFile);
    changed = changed || file != m_file;
    m_hasTz = tz != nullptr;
    m_tz = tz ? QByteArray(tz) : QByteArray();
    m_file = file;
    if (changed) {
        ::tzset();
        m_generation.fetch_add(1, std::memory_order_acq_rel);
    }
    m_tzHash.store(tzHash, std::memory_order_release);
    m_checkedAtMs.store(now, std::memory_order_relaxed);
    return m_generation.load(std::memory_order_acquire);
}
