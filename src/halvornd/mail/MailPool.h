#pragma once

#include <QJsonValue>

#include <functional>
#include <semaphore>

// At most four IMAP sessions at once. Each runs on the request's own thread,
// which waits for its turn: no thread is made for it, so a mail read never
// needs a descriptor for a new thread's wake-up (which, when the clients
// hold every descriptor, would end the process); the descriptors a session
// opens are the request's own, which the connection cap leaves room for.
class MailPool
{
public:
    // Runs `job` once a session is free; its exception, if any, goes on to
    // the caller.
    QJsonValue run(const std::function<QJsonValue()> &job);

private:
    std::counting_semaphore<4> m_sessions{4};
};
