/*
 * Formats timestamped lines and writes them to one stream shared by the whole process, with null
 * in the atomic pointer standing for standard output. The once-per-version variant filters repeats
 * by key, then goes through the plain write.
 */
#include "bridge/BridgeLog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
std::atomic<FILE *> logStream{nullptr};
}

void BridgeLog::useStandardError()
{
    logStream = stderr;
}

FILE *BridgeLog::stream()
{
    FILE *chosen = logStream.load();
    return chosen ? chosen : stdout;
}

void BridgeLog::write(const QString &message)
{
    static std::mutex mutex;
    const QByteArray line = '[' + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "] "
        + message.toUtf8() + '\n';
    // Held over write and flush, so lines from several threads do not mix.
    std::lock_guard lock(mutex);
    FILE *out = stream();
    std::fwrite(line.constData(), 1, size_t(line.size()), out);
    std::fflush(out);
}

void BridgeLog::writeOncePerFileVersion(const QString &path, const QString &message)
{
    static std::mutex mutex;
    static QSet<QString> logged;
    // A changed file or a different message makes a new key and is logged again.
    const QString key = path + QLatin1Char('@') + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch())
        + QLatin1Char('\n') + message;
    {
        std::lock_guard lock(mutex);
        if (logged.contains(key))
            return;
        logged.insert(key);
    }
    write(message);
}
