#pragma once

#include "platform/UnixSocketServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// A stand-in daemon for tests that assert the exact bytes a client sends:
// listens on `socketPath`, records every request as received and answers
// from a table keyed by the request's "module" and "cmd".
class FakeDaemon
{
public:
    explicit FakeDaemon(const QString &socketPath);
    ~FakeDaemon();
    FakeDaemon(const FakeDaemon &) = delete;
    FakeDaemon &operator=(const FakeDaemon &) = delete;

    bool isListening() const;
    QString socketPath() const { return m_socketPath; }
    QString error() const { return m_error; }

    void setReply(const QString &module, const QString &cmd, const QByteArray &reply);
    // The object as compact JSON followed by a line feed.
    void setReply(const QString &module, const QString &cmd, const QJsonObject &reply);
    // For requests without an entry in the table (and for requests that are
    // not JSON). Initially a failure reply naming the missing entry.
    void setDefaultReply(const QByteArray &reply);
    // Holds every answer back this long (for time-limit tests).
    void setReplyDelay(std::chrono::milliseconds delay);
    // While held, requests are recorded but their answers wait until
    // holdReplies(false), so a test can act while a client is mid-request.
    void holdReplies(bool hold);
    // While held, the answer to a request of this module and cmd is chosen
    // from the table as the request arrives (a later setReply does not
    // change it) but sent only once let go; other requests are answered
    // meanwhile. For a reply that must come after another one.
    void holdRepliesTo(const QString &module, const QString &cmd, bool hold);
    // While `number` is above 0, the requests from the number-th on (counted
    // from the last clearRequests(), the first being 1) are recorded but
    // answered only once let go with holdRepliesFrom(0): the requests before
    // it are answered, the rest wait. For a write whose first steps succeed
    // and whose later ones go unanswered.
    void holdRepliesFrom(int number);

    // Each request exactly as received, line feed included.
    QList<QByteArray> requests() const;
    // The requests that parsed as JSON objects.
    QList<QJsonObject> requestObjects() const;
    void clearRequests();
    // Waits until every request the application had started has arrived
    // (RequestBarrier), so that requests() then holds all there will be;
    // the barrier's own marker is not kept. False when that took too long.
    bool barrier();
    // Processes events until `count` requests arrived or the time is up.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    QByteArray answer(const QByteArray &request);

    QString m_socketPath;
    QString m_error;
    mutable std::mutex m_mutex;
    QHash<QString, QByteArray> m_replies;
    QByteArray m_defaultReply;
    bool m_hasDefaultReply = false;
    std::chrono::milliseconds m_delay{0};
    bool m_held = false;
    QSet<QString> m_heldKeys;
    int m_holdFrom = 0;
    std::condition_variable m_released;
    QList<QByteArray> m_requests;
    std::unique_ptr<UnixSocketServer> m_server;
};
