/*
 * Answers socket requests from a table and lets a test hold the answers back at chosen points. The
 * server passes requests to answer(), which records them before it waits on anything, so
 * requests() and waitForRequests() see a request whose reply is still held. Table, holds and
 * record share one mutex; the hold functions change their state under it and then wake the one
 * condition variable that answer() waits on.
 */
#include "support/FakeDaemon.h"

#include "support/RequestBarrier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <thread>

namespace {
// Module "a" and cmd "b" give "a/b". A request that is not a JSON object has neither and gives
// "/".
QString tableKey(const QString &module, const QString &cmd)
{
    return module + QLatin1Char('/') + cmd;
}
} // namespace

FakeDaemon::FakeDaemon(const QString &socketPath)
    : m_socketPath(socketPath)
{
    m_server = std::make_unique<UnixSocketServer>(
        socketPath, [this](const QByteArray &request) { return answer(request); });
    // The server is dropped after a failed start, so isListening() is false while m_error keeps
    // the reason.
    if (!m_server->start(&m_error))
        m_server.reset();
}

FakeDaemon::~FakeDaemon()
{
    {
        // All three kinds of hold are lifted before the server is stopped, so that no answer()
        // stays blocked in its wait. The holdReplies(false) below also does the waking for the two
        // cleared here.
        std::lock_guard lock(m_mutex);
        m_heldKeys.clear();
        m_holdFrom = 0;
    }
    holdReplies(false);
    if (m_server)
        m_server->stop();
}

bool FakeDaemon::isListening() const
{
    return m_server && m_server->isRunning();
}

void FakeDaemon::setReply(const QString &module, const QString &cmd, const QByteArray &reply)
{
    std::lock_guard lock(m_mutex);
    m_replies.insert(tableKey(module, cmd), reply);
}

void FakeDaemon::setReply(const QString &module, const QString &cmd, const QJsonObject &reply)
{
    setReply(module, cmd, QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
}

void FakeDaemon::setDefaultReply(const QByteArray &reply)
{
    std::lock_guard lock(m_mutex);
    m_defaultReply = reply;
    m_hasDefaultReply = true;
}

void FakeDaemon::setReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_delay = delay;
}

void FakeDaemon::holdReplies(bool hold)
{
    {
        std::lock_guard lock(m_mutex);
        m_held = hold;
    }
    m_released.notify_all();
}

void FakeDaemon::holdRepliesTo(const QString &module, const QString &cmd, bool hold)
{
    {
        std::lock_guard lock(m_mutex);
        if (hold)
            m_heldKeys.insert(tableKey(module, cmd));
        else
            m_heldKeys.remove(tableKey(module, cmd));
    }
    m_released.notify_all();
}

void FakeDaemon::holdRepliesFrom(int number)
{
    {
        std::lock_guard lock(m_mutex);
        m_holdFrom = number;
    }
    m_released.notify_all();
}

QByteArray FakeDaemon::answer(const QByteArray &request)
{
    const QJsonObject object = QJsonDocument::fromJson(request).object();
    const QString key = tableKey(object.value(QLatin1String("module")).toString(),
                                 object.value(QLatin1String("cmd")).toString());
    QByteArray reply;
    std::chrono::milliseconds delay;
    {
        std::unique_lock lock(m_mutex);
        m_requests.append(request);
        // The number is fixed on arrival, so a later clearRequests() does not renumber a waiting
        // request. With m_holdFrom at 3, requests 1 and 2 pass and the third waits.
        const qsizetype number = m_requests.size();
        // Waiting gives up the mutex, so the test can still call the setters. The reply is looked
        // up afterwards: a setReply() made during this hold does count, unlike one made during the
        // hold by key below.
        m_released.wait(lock, [this, number] { return !m_held && (m_holdFrom <= 0 || number < m_holdFrom); });
        delay = m_delay;
        if (m_replies.contains(key))
            reply = m_replies.value(key);
        else if (m_hasDefaultReply)
            reply = m_defaultReply;
        else
            reply = QJsonDocument(QJsonObject{{QStringLiteral("success"), false},
                                              {QStringLiteral("error"), QStringLiteral("FakeDaemon: no reply for ") + key}})
                        .toJson(QJsonDocument::Compact) + '\n';
        m_released.wait(lock, [this, &key] { return !m_heldKeys.contains(key); });
    }
    // The sleep comes after the lock is released, so a delayed answer does not block the setters
    // or the recording of other requests.
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
    return reply;
}

QList<QByteArray> FakeDaemon::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<QJsonObject> FakeDaemon::requestObjects() const
{
    QList<QJsonObject> out;
    for (const QByteArray &request : requests()) {
        const QJsonDocument doc = QJsonDocument::fromJson(request);
        if (doc.isObject())
            out.append(doc.object());
    }
    return out;
}

void FakeDaemon::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

bool FakeDaemon::barrier()
{
    if (!RequestBarrier::pass(m_socketPath))
        return false;
    std::lock_guard lock(m_mutex);
    // The marker has to be in the record exactly once for the barrier to count. Taking it out also
    // keeps it from shifting the numbers holdRepliesFrom() goes by.
    return m_requests.removeAll(RequestBarrier::marker()) == 1;
}

bool FakeDaemon::waitForRequests(int count, std::chrono::milliseconds timeout) const
{
    QElapsedTimer timer;
    timer.start();
    while (requests().size() < count) {
        if (timer.elapsed() >= timeout.count())
            return false;
        // A client living on this thread needs its events processed to send at all; without an
        // application object there are none to process.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
