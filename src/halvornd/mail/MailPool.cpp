#include "halvornd/mail/MailPool.h"

#include <future>
#include <memory>

MailPool::MailPool()
{
    m_pool.setMaxThreadCount(4);
}

MailPool::~MailPool()
{
    m_pool.waitForDone();
}

QJsonValue MailPool::run(std::function<QJsonValue()> job)
{
    auto task = std::make_shared<std::packaged_task<QJsonValue()>>(std::move(job));
    std::future<QJsonValue> result = task->get_future();
    m_pool.start([task] { (*task)(); });
    return result.get();
}
