#include "halvornd/config/ConfigParams.h"

#include "halvornd/config/ConfigError.h"
#include "halvornd/config/ParamCoercion.h"

namespace {

ConfigError wrongType(const QString &name, const char *expected)
{
    return ConfigError::invalid(QStringLiteral("Invalid parameter %1: expected %2").arg(name, QLatin1String(expected)));
}

// The value of a present member, coerced; invalid_param when it cannot be.
template <typename T>
T coerced(const std::optional<T> &value, const QString &name, const char *expected)
{
    if (!value)
        throw wrongType(name, expected);
    return *value;
}

} // namespace

QString ConfigParams::requiredId(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined() || value.isNull())
        throw ConfigError::missing(name);
    return coerced(ParamCoercion::id(value), name, "text");
}

std::optional<QString> ConfigParams::optionalId(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return coerced(ParamCoercion::id(value), name, "text");
}

QString ConfigParams::requiredText(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined() || value.isNull())
        throw ConfigError::missing(name);
    return coerced(ParamCoercion::text(value), name, "text");
}

std::optional<QString> ConfigParams::optionalText(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined())
        return std::nullopt;
    return coerced(ParamCoercion::text(value), name, "text");
}

std::optional<bool> ConfigParams::optionalFlag(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined())
        return std::nullopt;
    return coerced(ParamCoercion::flag(value), name, "a flag");
}

bool ConfigParams::requiredFlag(const QString &name) const
{
    if (!m_object.contains(name))
        throw ConfigError::missing(name);
    return *optionalFlag(name);
}

std::optional<QStringList> ConfigParams::optionalTextList(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined())
        return std::nullopt;
    return coerced(ParamCoercion::textList(value), name, "a list of texts");
}

QStringList ConfigParams::requiredTextList(const QString &name) const
{
    if (!m_object.contains(name))
        throw ConfigError::missing(name);
    return *optionalTextList(name);
}

std::optional<qint64> ConfigParams::optionalInteger(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return coerced(ParamCoercion::integer(value), name, "a whole number");
}
