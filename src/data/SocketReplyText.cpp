#include "data/SocketReplyText.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

bool SocketReplyText::isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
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
