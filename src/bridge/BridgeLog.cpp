#include "bridge/BridgeLog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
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

void BridgeLog::writeOncePerFileVersion(const QString &path, const QString &message)
{
    static std::mutex mutex;
    static QSet<QString> logged;
    const QString key = path + QLatin1Char('@') + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    {
        std::lock_guard lock(mutex);
        if (logged.contains(key))
            return;
        logged.insert(key);
    }
    write(message);
}
