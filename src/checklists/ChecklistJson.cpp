/*
 * Reads single fields out of JSON objects without ever reporting an error. Each reader looks the
 * key up, checks the JSON type and then returns the value or its default; a missing key yields an
 * undefined value, which fails the same type check as a wrong type. The list readers accept an
 * array as a whole or not at all, and the date and identifier helpers build on the same checks.
 */
#include "checklists/ChecklistJson.h"

#include "data/SafeDateParser.h"

#include <QJsonArray>
#include <QUuid>

#include <cmath>

namespace ChecklistJson {

QString text(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// An empty string counts as present here, so callers can tell it from a missing key.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// 7 gives 7, while 2.5 and the string "7" both give the fallback.
qint64 integer(const QJsonObject &object, const QString &key, qint64 fallback)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return fallback;
    // toInteger keeps an integer that arrived as one exactly and refuses a
    // number with a fractional part.
    return value.toInteger(fallback);
}

double number(const QJsonObject &object, const QString &key, double fallback)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

bool flag(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

QStringList textList(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return {};
    QStringList texts;
    for (const QJsonValue &entry : value.toArray()) {
        // One wrong entry discards the whole list: ["a", 1] gives an empty list, not ["a"].
        if (!entry.isString())
            return {};
        texts.append(entry.toString());
    }
    return texts;
}

QList<QJsonObject> objectList(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    QList<QJsonObject> objects;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject())
            return {};
        objects.append(entry.toObject());
    }
    return objects;
}

QList<QJsonObject> objectList(const QJsonObject &object, const QString &key)
{
    return objectList(object.value(key));
}

QString newId()
{
    // QUuid writes its hex digits in lower case, hence toUpper.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Two calls with an empty id give two different ids, so the caller has to keep the result.
QString identity(const QString &ownId)
{
    return ownId.isEmpty() ? newId() : ownId;
}

QString idOrNew(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("id"));
    return value.isString() ? value.toString() : newId();
}

std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return SafeDateParser::shared().parse(value.toString());
}

QDateTime requiredDate(const QJsonObject &object, const QString &key)
{
    return optionalDate(object, key).value_or(QDateTime::currentDateTimeUtc());
}

std::optional<QString> valueText(const QJsonObject &object, const QString &key, bool truncate)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    // The range test must come before the casts below, as casting a double outside the 64-bit
    // range is undefined. The lower bound itself fits; the upper one is already one too many.
    const double whole = std::trunc(number);
    // Beyond the 64-bit range there is no exact whole number to show.
    if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
        return std::nullopt;
    // The digits come from the JSON value, not the double, which is inexact above 2^53:
    // 9007199254740993 keeps its final 3.
    if (number == whole)
        return QString::number(value.toInteger(qint64(whole)));
    if (!truncate)
        return std::nullopt;
    // With truncate, 3.7 gives "3" and -3.7 gives "-3".
    return QString::number(qint64(whole));
}

} // namespace ChecklistJson
