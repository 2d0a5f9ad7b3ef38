#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>

// halvornd's client of halvorn-bridge: one request per connection over the
// bridge's socket, with the bridge's reply envelope
// {"success", "module", "timestamp", "data" | "error"} taken apart.
class BridgeLink
{
public:
    struct Reply
    {
        bool reachable = false; // a reply envelope came back
        bool success = false;   // ... and it said success
        QJsonValue data;
        QString error;          // the bridge's error text, or why it was not reached
    };

    explicit BridgeLink(QString socketPath);

    // The bridge's socket beside halvornd's own in the cache folder.
    static QString socketPathIn(const QString &cacheDir);

    Reply request(const QString &module, const QString &cmd, const QJsonObject &params = {}) const;

    const QString &socketPath() const { return m_socketPath; }

    std::chrono::milliseconds connectTimeout{1000};
    std::chrono::milliseconds timeout{15000};

private:
    QString m_socketPath;
};
