/*
 * Appends text to the scheduler's log file, with one lock shared by the writers of this process.
 * Each append opens the file, writes one block and closes it again. The lock covers a single
 * block, so another message may land between the start of an Apply and its result.
 */
#include "clarify/SchedulerDebugLog.h"

#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>

#include <mutex>

namespace {

std::mutex g_schedulerLogLock;

// Renders a value for reading, not for parsing back: objects get square brackets and quotes inside
// texts are not escaped. For example {"a":{"b":true}} becomes ["a": ["b": true]]. Arrays go whole
// through Qt's JSON writer, so objects inside them keep their braces. Null and undefined both
// become nil.
QString schedulerRenderValue(const QJsonValue &value)
{
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (value.isObject()) {
        QStringList pairs;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            pairs.append(QLatin1Char('"') + it.key() + QStringLiteral("\": ") + schedulerRenderValue(it.value()));
        return QLatin1Char('[') + pairs.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QStringLiteral("nil");
}

QString schedulerBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString SchedulerDebugLog::path()
{
    return QDir::homePath() + QStringLiteral("/.cache/halvorn/scheduler-debug.log");
}

QString SchedulerDebugLog::timestamp()
{
    // The fixed offset is correct only because the time is taken in UTC.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

void SchedulerDebugLog::append(const QByteArray &bytes, bool mayCreate)
{
    std::lock_guard guard(g_schedulerLogLock);
    const QString file = path();
    if (QFileInfo::exists(file)) {
        QFile out(file);
        if (RegularFile::openToAppend(out))
            out.write(bytes);
        // Returns even when opening failed: going on to the QSaveFile below would replace the
        // existing log with this one block.
        return;
    }
    // A result passes false for `mayCreate`, so it never begins a new log without the block it
    // belongs to.
    if (!mayCreate || !QFileInfo(QFileInfo(file).path()).isDir())
        return;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a new log appears
    // with its first block complete.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(bytes);
        out.commit();
    }
}

void SchedulerDebugLog::write(const QString &message)
{
    append((QLatin1Char('[') + timestamp() + QStringLiteral("] ") + message + QLatin1Char('\n')).toUtf8(), true);
}

void SchedulerDebugLog::applyStarted(const QString &objectId, const QString &objectTitle, bool isProject,
                                     bool deferEnabled, bool dueEnabled, const QJsonObject &params)
{
    QString block = QStringLiteral("[Scheduler] ") + timestamp() + QLatin1Char('\n');
    block += QStringLiteral("objectId: ") + objectId + QLatin1Char('\n');
    block += QStringLiteral("objectTitle: ") + objectTitle + QLatin1Char('\n');
    block += QStringLiteral("isProject: ") + schedulerBool(isProject) + QLatin1Char('\n');
    block += QStringLiteral("deferEnabled: ") + schedulerBool(deferEnabled) + QStringLiteral(", dueEnabled: ") +
             schedulerBool(dueEnabled) + QLatin1Char('\n');
    block += QStringLiteral("params: ") + schedulerRenderValue(params) + QLatin1Char('\n');
    // The block is handed over in one piece so that no other message can split its lines.
    append(block.toUtf8(), true);
}

void SchedulerDebugLog::applyFinished(const std::optional<QJsonValue> &result)
{
    // No result and a JSON null look the same in the log.
    const QString rendered = result ? schedulerRenderValue(*result) : QStringLiteral("nil");
    append((QStringLiteral("Result: ") + rendered + QStringLiteral("\n---\n")).toUtf8(), false);
}
