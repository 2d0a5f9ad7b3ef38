#include "bridge/BridgeLog.h"

#include <QDateTime>
#include <cstdio>
#include <mutex>

void BridgeLog::write(const QString &message)
{
    static std::mutex mutex;
    const QByteArray line = '[' + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "] "
        + message.toUtf8() + '\n';
    std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}
