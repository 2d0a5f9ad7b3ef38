/*
 * Reads typed values out of JSON objects without ever converting between types. The optional
 * readers look a key up, test its type and return nothing when it does not match; a missing key
 * yields an undefined value, which fails each of these tests. Most plain readers call their
 * optional counterpart and put a default in place of nothing, while whole numbers all pass through
 * wholeNumber().
 */
#include "platform/ReplyReader.h"

#include <QCborValue>
#include <cmath>

std::optional<qint64> ReplyReader::wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // QJsonValue keeps integers apart from doubles; an integer converts
    // exactly, a double only when it has no fraction and fits.
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (cbor.isInteger())
        return cbor.toInteger();
    const double d = value.toDouble();
    // The bounds are -2^63, which fits qint64, and 2^63, which is one too many, hence < below and
    // >= above. So 1e19 and 3.5 give nothing, and the cast never sees a value out of range.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return std::nullopt;
    return qint64(d);
}

std::optional<QString> ReplyReader::optionalText(const QJsonObject &obj, const QString &key)
{
    const QJsonValue v = obj.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> ReplyReader::optionalInteger(const QJsonObject &obj, const QString &key)
{
    return wholeNumber(obj.value(key));
}

std::optional<double> ReplyReader::optionalNumber(const QJsonObject &obj, const QString &key)
{
    const QJsonValue v = obj.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<bool> ReplyReader::optionalBoolean(const QJsonObject &obj, const QString &key)
{
    const QJsonValue v = obj.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<QJsonObject> ReplyReader::optionalObject(const QJsonObject &obj, const QString &key)
{
    const QJsonValue v = obj.value(key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

std::optional<QJsonArray> ReplyReader::optionalArray(const QJsonObject &obj, const QString &key)
{
    const QJsonValue v = obj.value(key);
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

// An empty string in the reply is a value and is returned as it is; null gives def.
QString ReplyReader::text(const QJsonObject &obj, const QString &key, const QString &def)
{
    return optionalText(obj, key).value_or(def);
}

qint64 ReplyReader::integer(const QJsonObject &obj, const QString &key, qint64 def)
{
    return optionalInteger(obj, key).value_or(def);
}

double ReplyReader::number(const QJsonObject &obj, const QString &key, double def)
{
    return optionalNumber(obj, key).value_or(def);
}

bool ReplyReader::boolean(const QJsonObject &obj, const QString &key, bool def)
{
    return optionalBoolean(obj, key).value_or(def);
}

QStringList ReplyReader::texts(const QJsonObject &obj, const QString &key)
{
    QStringList out;
    const QJsonValue v = obj.value(key);
    if (!v.isArray())
        return out;
    for (const QJsonValue &item : v.toArray()) {
        // Skipped items leave no gap, so ["a", 1, "b"] gives two strings and positions may differ
        // from the array's.
        if (item.isString())
            out.append(item.toString());
    }
    return out;
}

QJsonObject ReplyReader::object(const QJsonObject &obj, const QString &key)
{
    return optionalObject(obj, key).value_or(QJsonObject());
}

QJsonArray ReplyReader::array(const QJsonObject &obj, const QString &key)
{
    return optionalArray(obj, key).value_or(QJsonArray());
}
