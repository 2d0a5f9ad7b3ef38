/*
 * Sends one configuration change as two requests, the change and then "save", and folds both
 * replies into one outcome. send() does the blocking part; inBackground() runs such a function on
 * a worker under a write scope and brings the outcome back to the main thread. sendInBackground()
 * joins the two.
 */
#include "settings/ConfigWrite.h"

#include "base/L.h"
#include "data/GTDOps.h"
#include "data/HalvornWriteScope.h"
#include "platform/Dispatch.h"
#include "settings/HalvornConfig.h"

#include <QPointer>

ConfigWrite ConfigWrite::send(const QString &cmd, const QJsonObject &params)
{
    ConfigWrite result;
    const std::optional<QJsonObject> reply = HalvornConfig::query(cmd, params);
    if (!reply)
        return result;
    // Only a real JSON true counts as accepted. A missing member or the text "true" is handled as
    // a refusal.
    const QJsonValue success = reply->value(QStringLiteral("success"));
    if (!success.isBool() || !success.toBool()) {
        result.error = reply->value(QStringLiteral("error")).toString();
        return result;
    }
    result.data = reply->value(QStringLiteral("data")).toObject();
    const std::optional<QJsonObject> saved = HalvornConfig::query(QStringLiteral("save"));
    // `data` is already filled here, so after a failed save it still holds the first reply's data:
    // go by `ok`.
    if (!saved || !saved->value(QStringLiteral("success")).toBool()) {
        result.error = saved ? saved->value(QStringLiteral("error")).toString() : QString();
        return result;
    }
    result.ok = true;
    // The screens that show areas, contexts or people read them through the
    // data layer's cache: empty it and tell them to reload.
    GTDOps::shared().notifyBulkChange();
    return result;
}

void ConfigWrite::inBackground(QObject *context, std::function<ConfigWrite()> write,
                               std::function<void(const ConfigWrite &)> done)
{
    QPointer<QObject> guard(context);
    // The key is taken before the worker starts, because `context` may be gone by the time it
    // runs.
    const QString key = context ? HalvornWriteScope::keyOf(context) : HalvornWriteScope::newKey();
    runInBackground([guard, key, write = std::move(write), done = std::move(done)] {
        ConfigWrite result;
        {
            HalvornWriteScope scope(key);
            result = write();
            // Must be read while the scope is still open.
            result.unanswered = !result.ok && scope.unanswered();
        }
        runOnMain(guard, [guard, result, done] {
            if (!guard)
                return;
            // Comes before `done`, so that a write started from `done` belongs to the new action.
            if (result.ok)
                HalvornWriteScope::actionSucceeded(guard);
            if (done)
                done(result);
        });
    });
}

void ConfigWrite::sendInBackground(QObject *context, const QString &cmd, const QJsonObject &params,
                                   std::function<void(const ConfigWrite &)> done)
{
    inBackground(context, [cmd, params] { return send(cmd, params); }, std::move(done));
}

QString ConfigWrite::message() const
{
    // Not answered is not refused: the change may yet be applied.
    if (unanswered)
        return L::Settings::saveUnanswered();
    return error.isEmpty() ? L::Settings::saveFailed() : L::Settings::saveFailed() + QLatin1Char(' ') + error;
}
