#include "halvornd/server/Params.h"

#include "halvornd/config/ParamCoercion.h"
#include "halvornd/server/RequestError.h"

namespace {

RequestError wrongType(const QString &name, const char *expected)
{
    return RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be %2").arg(name, QLatin1String(expected)));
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

QString Params::requiredId(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined() || v.isNull())
        throw RequestError::missing(name);
    return coerced(ParamCoercion::id(v), name, "text").trimmed();
}

std::optional<QString> Params::optionalId(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return coerced(ParamCoercion::id(v), name, "text").trimmed();
}

QString Params::requiredText(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined() || v.isNull())
        throw RequestError::missing(name);
    return coerced(ParamCoercion::text(v), name, "text");
}

std::optional<QString> Params::optionalText(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined())
        return std::nullopt;
    return coerced(ParamCoercion::text(v), name, "text");
}

std::optional<bool> Params::flagOf(const QJsonValue &v)
{
    return ParamCoercion::flag(v);
}

std::optional<bool> Params::optionalFlag(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined())
        return std::nullopt;
    return coerced(ParamCoercion::flag(v), name, "a flag");
}

DateInput Params::date(const QString &name) const
{
    return DateInput::fromJson(m_object.value(name), m_object.contains(name));
}

std::optional<QStringList> Params::optionalTextList(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined())
        return std::nullopt;
    return coerced(ParamCoercion::textList(v), name, "a list of texts");
}

std::optional<QString> Params::optionalState(const QString &name) const
{
    auto text = optionalText(name);
    if (!text)
        return std::nullopt;
    return text->trimmed().toUpper();
}

std::optional<QString> Params::propertyValueOf(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (v.isBool())
        return v.toBool() ? std::optional<QString>(QStringLiteral("t")) : std::nullopt;
    if (v.isDouble())
        return ParamCoercion::id(v); // decimal text, every digit kept
    if (v.isString()) {
        if (v.toString().trimmed().isEmpty())
            return std::nullopt;
        return v.toString();
    }
    throw RequestError::invalid(QStringLiteral("Invalid property value"));
}

std::optional<QJsonObject> Params::optionalObject(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be an object").arg(name));
    return v.toObject();
}
