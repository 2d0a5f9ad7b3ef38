#include "bridge/ParamReader.h"

#include "bridge/JsonWriter.h"

#include <QJsonArray>

ParamReader::ParamReader(const std::optional<QJsonObject> &params)
    : m_params(params.value_or(QJsonObject()))
{
}

std::optional<QString> ParamReader::string(const QString &key) const
{
    const QJsonValue value = m_params.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> ParamReader::integer(const QString &key) const
{
    const QJsonValue value = m_params.value(key);
    if (!JsonWriter::isInteger(value))
        return std::nullopt;
    return value.toInteger();
}

std::optional<bool> ParamReader::boolean(const QString &key) const
{
    const QJsonValue value = m_params.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QStringList> ParamReader::strings(const QString &key) const
{
    const QJsonValue value = m_params.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}
