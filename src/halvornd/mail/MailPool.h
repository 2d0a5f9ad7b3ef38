#pragma once

#include <QJsonValue>
#include <QThreadPool>

#include <functional>

// The threads that talk to mail servers (four), apart from the request
// threads' own work, so that at most four IMAP sessions run at once.
class MailPool
{
public:
    MailPool();
    ~MailPool();

    // Runs `job` on the pool and waits for it; its exception, if any, is
    // thrown here.
    QJsonValue run(std::function<QJsonValue()> job);

private:
    QThreadPool m_pool;
};
