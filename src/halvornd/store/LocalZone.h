#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>

#include <sys/types.h>

// The local time zone as the C library reads it, and when it changes: the
// TZ variable, or with none set the system's zone file (/etc/localtime),
// which the system's settings replace while we run. Conversions through
// localtime_r() take the zone read at the last tzset(); generation() calls
// tzset() again whenever it sees a change, and memos of converted times are
// kept per generation. TZ is compared on every call; the zone file's
// identity (device, inode, size, times) is looked at no more than once per
// `recheckMs`, a stat() instead of the one the C library makes on every
// mktime().
class LocalZone
{
public:
    explicit LocalZone(QByteArray systemZoneFile = "/etc/localtime", int recheckMs = 1000);

    // The zone conversions of this process use.
    static LocalZone &system();

    // A number that stays the same while the zone does (1 on the first call).
    quint64 generation();

private:
    struct FileIdentity
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const FileIdentity &) const = default;
    };
    static FileIdentity identityOf(const QByteArray &path);

    const QByteArray m_systemZoneFile;
    const int m_recheckMs;
    std::mutex m_mutex;
    std::atomic<quint64> m_generation{0};
    std::atomic<qint64> m_checkedAtMs;
    std::atomic<quint64> m_tzHash{0}; // of the TZ value last checked
    // Under m_mutex: what the last check saw.
    bool m_hasTz = false;
    QByteArray m_tz;
    FileIdentity m_file;
};
