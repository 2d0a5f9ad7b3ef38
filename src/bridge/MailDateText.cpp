/*
 * Formats timestamps through a process-wide hash guarded by one mutex. The lock is released while
 * a text is built, so two threads may format the same value at once; both get equal texts.
 */
#include "bridge/MailDateText.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

namespace {
QMutex &cacheLock()
{
    static QMutex lock;
    return lock;
}

QHash<qint64, QString> &cache()
{
    static QHash<qint64, QString> texts;
    return texts;
}
}

QString MailDateText::format(qint64 seconds)
{
    if (seconds < 1)
        return {};
    {
        QMutexLocker lock(&cacheLock());
        const auto found = cache().constFind(seconds);
        if (found != cache().constEnd())
            return *found;
    }
    const QString text = QDateTime::fromSecsSinceEpoch(seconds).toUTC().toString(Qt::ISODate);
    QMutexLocker lock(&cacheLock());
    // A full cache evicts nothing: further values are formatted on each call.
    if (cache().size() < kCacheLimit)
        cache().insert(seconds, text);
    return text;
}

qsizetype MailDateText::cachedCount()
{
    QMutexLocker lock(&cacheLock());
    return cache().size();
}
