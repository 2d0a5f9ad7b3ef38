#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// One reply of the bridge protocol: {"success", "module", "data" | "error",
// "timestamp"}. "data" is present exactly on success, "error" exactly on
// failure; the timestamp is taken when the reply is made.
struct BridgeResponse
{
    bool success = false;
    QString module;
    std::optional<QJsonValue> data;
    std::optional<QString> error;
    qint64 timestamp = 0;

    static BridgeResponse ok(const QString &module, const QJsonValue &data);
    static BridgeResponse failure(const QString &module, const QString &message);

    // The reply's compact JSON text with sorted keys; never fails: a value
    // that cannot be written gives the "encoding failed: " text instead.
    QByteArray toJSON() const;
};
