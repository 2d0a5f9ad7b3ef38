#include "settings/ConfigWrite.h"

#include "base/L.h"
#include "data/GTDOps.h"
#include "settings/HalvornConfig.h"

ConfigWrite ConfigWrite::send(const QString &cmd, const QJsonObject &params)
{
    ConfigWrite result;
    const std::optional<QJsonObject> reply = HalvornConfig::query(cmd, params);
    if (!reply)
        return result;
    const QJsonValue success = reply->value(QStringLiteral("success"));
    if (!success.isBool() || !success.toBool()) {
        result.error = reply->value(QStringLiteral("error")).toString();
        return result;
    }
    result.data = reply->value(QStringLiteral("data")).toObject();
    const std::optional<QJsonObject> saved = HalvornConfig::query(QStringLiteral("save"));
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

QString ConfigWrite::message() const
{
    return error.isEmpty() ? L::Settings::saveFailed() : L::Settings::saveFailed() + QLatin1Char(' ') + error;
}
