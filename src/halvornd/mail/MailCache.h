#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>

// Replies of the mail module kept for a while, so screens that ask again
// and again do not reach the mail server each time. Only successes are
// kept. Thread-safe.
class MailCache
{
public:
    using Clock = std::chrono::steady_clock;

    explicit MailCache(std::chrono::milliseconds lifetime = std::chrono::seconds(60));

    std::optional<QJsonValue> get(const QString &key) const;
    void put(const QString &key, const QJsonValue &value);

private:
    struct Entry
    {
        Clock::time_point stored;
        QJsonValue value;
    };

    std::chrono::milliseconds m_lifetime;
    mutable std::mutex m_mutex;
    mutable QHash<QString, Entry> m_entries;
};
