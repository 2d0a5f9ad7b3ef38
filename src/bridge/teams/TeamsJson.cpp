/*
 * Tests the shape of JSON replies and reports a mismatch as an empty optional or false, with no
 * reason given.
 */
#include "bridge/teams/TeamsJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

std::optional<QList<QJsonObject>> TeamsJson::arrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue &element : value.toArray()) {
        // One element of another kind rejects the whole list; an empty array gives an empty list,
        // not nothing.
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

std::optional<QJsonObject> TeamsJson::object(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

bool TeamsJson::isUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work only when converted to a string, so this must come before hasError().
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}
