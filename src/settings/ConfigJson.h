#pragma once

#include "platform/ReplyReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Members of configuration replies read the way the settings records need
// them: a member of another type counts as missing.
namespace ConfigJson {

inline QString text(const QJsonObject &object, const QString &key, const QString &fallback = {})
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

inline std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

inline bool flag(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// A whole number; a fraction, a text or a missing member gives the fallback.
inline qint64 integer(const QJsonObject &object, const QString &key, qint64 fallback = 0)
{
    return ReplyReader::wholeNumber(object.value(key)).value_or(fallback);
}

// A list of texts only: a list holding anything else counts as missing.
inline std::optional<QStringList> textList(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

inline QStringList textListOrEmpty(const QJsonObject &object, const QString &key)
{
    return textList(object, key).value_or(QStringList());
}

inline QJsonObject section(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

// A list of objects only: one entry of another kind makes the list missing.
inline std::optional<QList<QJsonObject>> objectList(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        list.append(item.toObject());
    }
    return list;
}

} // namespace ConfigJson
