/*
 * Gives typed access to a request's parameters. Each reader looks its key up, returns none for an
 * absent or null value and leaves through refuse for another kind, so a returned value has the
 * kind asked for.
 */
#include "bridge/ParamReader.h"

#include "bridge/JsonWriter.h"

#include <QJsonArray>

// A request without parameters is held as an empty object, so each read gives none.
ParamReader::ParamReader(const std::optional<QJsonObject> &params)
    : m_params(params.value_or(QJsonObject()))
{
}

void ParamReader::refuse(const QString &key, const char *expected)
{
    throw Refusal(QStringLiteral("Invalid parameter: %1 must be %2").arg(key, QLatin1String(expected)));
}

std::optional<QString> ParamReader::string(const QString &key) const
{
    const QJsonValue value = m_params.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        refuse(key, "a text");
    return value.toString();
}

std::optional<qint64> ParamReader::integer(const QString &key) const
{
    const QJsonValue value = m_params.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Checked first because toInteger gives 0 for what it cannot represent, which would pass for a
    // real 0.
    if (!JsonWriter::isInteger(value))
        refuse(key, "a whole number");
    return value.toInteger();
}

std::optional<bool> ParamReader::boolean(const QString &key) const
{
    const QJsonValue value = m_params.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        refuse(key, "true or false");
    return value.toBool();
}

std::optional<QStringList> ParamReader::strings(const QString &key) const
{
    const QJsonValue value = m_params.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray())
        refuse(key, "a list of texts");
    QStringList result;
    for (const QJsonValue &element : value.toArray()) {
        // One wrong element refuses the whole list. An empty array passes and gives an empty list,
        // which differs from none.
        if (!element.isString())
            refuse(key, "a list of texts");
        result.append(element.toString());
    }
    return result;
}
