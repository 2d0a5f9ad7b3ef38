#include "halvornd/mail/MailPool.h"

QJsonValue MailPool::run(const std::function<QJsonValue()> &job)
{
    m_sessions.acquire();
    struct Release
    {
        std::counting_semaphore<4> &sessions;
        ~Release() { sessions.release(); }
    } release{m_sessions};
    return job();
}
