/*
 * Listens on a Unix socket, parses each request as a JSON object, records it and answers with the
 * script's reply as one line of compact JSON. One mutex guards the script and the record, so a
 * test can change or read them while requests are being answered. Check isListening() after
 * construction, since a failed start is reported only there and in error().
 */
#pragma once

#include "platform/UnixSocketServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// A stand-in halvornd whose answer depends on the whole request, for tests
// where two requests of the same command must get different replies (the
// mailboxes of two accounts, say). Records every request object.
class ScriptedDaemon
{
public:
    using Script = std::function<QJsonObject(const QJsonObject &request)>;

    ScriptedDaemon(const QString &socketPath, Script script)
        : m_script(std::move(script))
    {
        m_server = std::make_unique<UnixSocketServer>(socketPath, [this](const QByteArray &bytes) {
            // Bytes that are not a JSON object become an empty object, which is still recorded and
            // passed to the script.
            const QJsonObject request = QJsonDocument::fromJson(bytes).object();
            // The script is copied under the lock but called after it is released. A script may
            // therefore call setScript() or requests() itself without a deadlock, and a request
            // already past the copy still gets the old script's answer.
            Script script;
            {
                std::lock_guard guard(m_mutex);
                m_requests.append(request);
                script = m_script;
            }
            return QJsonDocument(script(request)).toJson(QJsonDocument::Compact) + '\n';
        });
        if (!m_server->start(&m_error))
            m_server.reset();
    }
    ~ScriptedDaemon()
    {
        if (m_server)
            m_server->stop();
    }

    bool isListening() const { return m_server && m_server->isRunning(); }
    QString error() const { return m_error; }
    void setScript(Script script)
    {
        std::lock_guard guard(m_mutex);
        m_script = std::move(script);
    }
    QList<QJsonObject> requests() const
    {
        std::lock_guard guard(m_mutex);
        return m_requests;
    }
    void clearRequests()
    {
        std::lock_guard guard(m_mutex);
        m_requests.clear();
    }

    static QJsonObject success(const QJsonValue &data)
    {
        return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data},
                           {QStringLiteral("error"), QJsonValue::Null}};
    }
    static QJsonObject failure(const QString &error, const QString &code = QStringLiteral("unavailable"))
    {
        return QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("data"), QJsonValue::Null},
                           {QStringLiteral("error"), error}, {QStringLiteral("code"), code}};
    }

private:
    mutable std::mutex m_mutex;
    Script m_script;
    QList<QJsonObject> m_requests;
    QString m_error;
    // Declared last so that it is destroyed first: its handler uses the members above through
    // this.
    std::unique_ptr<UnixSocketServer> m_server;
};
