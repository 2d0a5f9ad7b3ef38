/*
 * Turns a QJsonValue tree into text by recursion: one method appends each value to a shared buffer
 * and calls itself for array elements and object members. A value that can't be written makes it
 * return false, and that false passes up through every level. The public entry point then drops
 * the partly filled buffer, so a caller gets a whole document or nothing.
 */
#include "bridge/JsonWriter.h"

#include "platform/JsonString.h"
#include "platform/ParamCoercion.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>
#include <algorithm>
#include <cmath>

bool JsonWriter::isInteger(const QJsonValue &value)
{
    return ParamCoercion::exactInteger(value).has_value();
}

std::optional<QByteArray> JsonWriter::write(const QJsonValue &value, QString *error)
{
    QByteArray out;
    if (!writeValue(value, out, error))
        return std::nullopt;
    return out;
}

bool JsonWriter::writeValue(const QJsonValue &value, QByteArray &out, QString *error)
{
    switch (value.type()) {
    case QJsonValue::Null:
    // An undefined value has no JSON form, so it comes out as null instead of failing.
    case QJsonValue::Undefined:
        out += "null";
        return true;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return true;
    case QJsonValue::Double: {
        if (isInteger(value)) {
            out += QByteArray::number(value.toInteger());
            return true;
        }
        const double d = value.toDouble();
        // JSON has no spelling for NaN or infinity.
        if (!std::isfinite(d)) {
            if (error)
                *error = QStringLiteral("Unable to encode %1 directly in JSON.").arg(d);
            return false;
        }
        // Shortest text that reads back as the same double.
        out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case QJsonValue::String:
        writeString(value.toString(), out);
        return true;
    case QJsonValue::Array: {
        out += '[';
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i)
                out += ',';
            if (!writeValue(array.at(i), out, error))
                return false;
        }
        out += ']';
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        // QString's < compares UTF-16 code units whatever the locale, so "B" comes before "a".
        std::sort(keys.begin(), keys.end());
        out += '{';
        bool first = true;
        for (const QString &key : keys) {
            if (!first)
                out += ',';
            first = false;
            writeString(key, out);
            out += ':';
            if (!writeValue(object.value(key), out, error))
                return false;
        }
        out += '}';
        return true;
    }
    }
    return true;
}

void JsonWriter::writeString(const QString &text, QByteArray &out)
{
    JsonString::append(out, text, JsonString::Slash::escaped);
}
