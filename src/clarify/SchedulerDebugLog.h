#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The scheduling popover's own log, ~/.cache/halvorn/scheduler-debug.log:
// only ever appended to, created when missing as long as its folder exists
// (the folder is never created here); every failure is ignored.
class SchedulerDebugLog
{
public:
    static QString path();
    // "[yyyy-MM-dd HH:mm:ss +0000] message"
    static void write(const QString &message);
    // The first lines of an Apply block, written before the request.
    static void applyStarted(const QString &objectId, const QString &objectTitle, bool isProject, bool deferEnabled,
                             bool dueEnabled, const QJsonObject &params);
    // "Result: ..." and "---", written after it.
    static void applyFinished(const std::optional<QJsonValue> &result);

    static QString timestamp();

private:
    static void append(const QByteArray &bytes, bool mayCreate);
};
