#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Reading a daemon's reply bytes: valid UTF-8 and one JSON object, or nothing.
class SocketReplyText
{
public:
    static bool isValidUtf8(const QByteArray &bytes);
    static std::optional<QJsonObject> object(const QByteArray &bytes);
    // The system's part of a socket failure text ("No such file or
    // directory" of "Failed to connect to socket: No such file or directory").
    static QString systemText(const QString &error);
};
