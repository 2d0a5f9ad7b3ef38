#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// One request of the bridge protocol: {"module", "cmd", "params"}, and for
// a change the client may send again after a time-out its "request_id".
struct BridgeRequest
{
    QString module;
    QString cmd;
    std::optional<QJsonObject> params; // none when missing or JSON null
    QString requestId;                 // empty when missing or not text

    // Decodes one request text. Fails (with a one-line description) on text
    // that is not JSON, a top level that is not an object, a "module" or
    // "cmd" that is missing or not a string, or "params" that is neither an
    // object nor null, or a "request_id" longer than the ledger keeps. Keys
    // other than these and "request_id" are ignored.
    static std::optional<BridgeRequest> decode(const QByteArray &text, QString *error);

    QJsonObject toJson() const;
};
