#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// Reading a daemon's reply bytes: valid UTF-8 and one JSON object, or nothing.
class SocketReplyText
{
public:
    static bool isValidUtf8(const QByteArray &bytes);
    static std::optional<QJsonObject> object(const QByteArray &bytes);
};
