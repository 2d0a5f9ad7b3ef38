#include "data/SocketReplyText.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

bool SocketReplyText::isValidUtf8(const QByteArray &bytes)
{
    // Checked in place: decoding a reply of tens of megabytes into a string
    // only to look for errors doubled its memory and its time.
    return bytes.isValidUtf8();
}

std::optional<QJsonObject> SocketReplyText::object(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString SocketReplyText::systemText(const QString &error)
{
    const qsizetype colon = error.lastIndexOf(QLatin1String(": "));
    return colon < 0 ? error : error.mid(colon + 2);
}
