#include "halvornd/config/ConfigParams.h"

#include "halvornd/config/ConfigError.h"

#include <QJsonArray>

#include <cmath>

namespace {

ConfigError wrongType(const QString &name, const char *expected)
{
    return ConfigError::invalid(QStringLiteral("Invalid parameter %1: expected %2").arg(name, QLatin1String(expected)));
}

std::optional<QString> idOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(value.toInteger());
        return QString::number(d, 'g', 17);
    }
    return std::nullopt;
}

} // namespace

QString ConfigParams::requiredId(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined() || value.isNull())
        throw ConfigError::missing(name);
    if (auto id = idOf(value))
        return *id;
    throw wrongType(name, "text");
}

std::optional<QString> ConfigParams::optionalId(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (auto id = idOf(value))
        return id;
    throw wrongType(name, "text");
}

QString ConfigParams::requiredText(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined() || value.isNull())
        throw ConfigError::missing(name);
    if (!value.isString())
        throw wrongType(name, "text");
    return value.toString();
}

std::optional<QString> ConfigParams::optionalText(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined())
        return std::nullopt;
    if (value.isNull())
        return QString();
    if (!value.isString())
        throw wrongType(name, "text");
    return value.toString();
}

std::optional<bool> ConfigParams::optionalFlag(const QString &name) const
{
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined())
        return std::nullopt;
    if (value.isNull())
        return false;
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        const QString word = value.toString().trimmed().toLower();
        if (word == u"t" || word == u"true" || word == u"yes" || word == u"1" || word == u"on")
            return true;
        if (word.isEmpty() || word == u"nil" || word == u"false" || word == u"no" || word == u"0" || word == u"off")
            return false;
    }
    throw wrongType(name, "a flag");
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
    if (value.isNull())
        return QStringList();
    if (value.isString())
        return QStringList{value.toString()};
    if (!value.isArray())
        throw wrongType(name, "a list of texts");
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            throw wrongType(name, "a list of texts");
        list.append(item.toString());
    }
    return list;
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
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return value.toInteger();
    } else if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    throw wrongType(name, "a whole number");
}
