#pragma once

#include "platform/JsonSkim.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// The recent changes that came with a request id, and how they ended. A
// client that gave up waiting for a change and sends it again with the same
// id gets the first change's reply instead of a second change; while the
// first is still running, the repeat waits for it. Only successes are kept:
// a change that failed, or was never begun, may be tried again.
class RequestLedger
{
public:
    using Clock = std::chrono::steady_clock;
    // The longest id kept, in UTF-8 bytes: a longer one is refused as a bad
    // request, so that the ids kept for an hour stay small whatever a client
    // sends (our own are under 80 bytes).
    static constexpr qsizetype maxIdBytes = 256;
    static bool acceptsId(const QString &id)
    {
        // A UTF-8 form is never shorter than the UTF-16 one.
        return id.size() <= maxIdBytes && id.toUtf8().size() <= maxIdBytes;
    }
    // Whether the request text's "request_id" is surely longer than
    // maxIdBytes, told from the text before it is parsed: parsing an id of
    // megabytes would copy it several times over before it could be refused.
    // An escape takes at most six bytes of text for each byte of the id it
    // stands for; an id this cannot judge is left to acceptsId.
    static bool idSurelyTooLong(QByteArrayView request)
    {
        return JsonSkim::memberTextBytes(request, "request_id") > 6 * maxIdBytes;
    }

    explicit RequestLedger(std::chrono::seconds keep = std::chrono::hours(1), qsizetype capacity = 4096)
        : m_keep(keep), m_capacity(capacity)
    {
    }

    // The reply of the earlier success of `id`, waiting for it while it
    // runs; nothing when the caller is to run the change (it then owns the
    // id until it calls finish()).
    std::optional<QByteArray> claim(const QString &id);
    // Ends the caller's claim: a successful reply is kept for repeats; none
    // forgets the id (and wakes a repeat waiting for it to run it itself).
    void finish(const QString &id, const std::optional<QByteArray> &successReply);

    // Claims an id for one change and, unless told the change succeeded,
    // forgets it when it goes (a failure or an exception).
    class Claim
    {
    public:
        Claim(RequestLedger &ledger, QString id) : m_ledger(ledger), m_id(std::move(id)) {}
        ~Claim() { if (!m_done) m_ledger.finish(m_id, std::nullopt); }
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;
        void succeeded(const QByteArray &reply) { m_ledger.finish(m_id, reply); m_done = true; }

    private:
        RequestLedger &m_ledger;
        QString m_id;
        bool m_done = false;
    };

private:
    struct Entry
    {
        bool running = true;
        QByteArray reply;
        Clock::time_point finished;
    };
    // Drops kept replies older than m_keep, and the oldest beyond m_capacity.
    void prune();

    std::chrono::seconds m_keep;
    qsizetype m_capacity;
    std::mutex m_lock;
    std::condition_variable m_finished;
    QHash<QString, Entry> m_entries;
    std::deque<QString> m_order; // kept replies, oldest first
};
