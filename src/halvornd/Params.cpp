/*
 * Turns the loosely typed values of one JSON request object into the C++ types that the commands
 * work with. The readers look a name up in m_object and throw a RequestError when the value has
 * the wrong type, so a returned value needs no further type check. They differ in how they treat a
 * key that is absent and one that is null: some treat both as absent, others give null a value of
 * its own. flagOf and propertyValueOf take a bare value and so also serve values that are not
 * parameters.
 */
#include "halvornd/Params.h"

#include "halvornd/RequestError.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Clients may send an id as a number. A whole number is printed through qint64, because printing
// the double directly keeps six significant digits: 1234567 would become "1.23457e+06". Booleans,
// lists and objects give nullopt, which the callers turn into an error.
std::optional<QString> idOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound stays below the largest qint64 (about 9.22e18), so the cast cannot overflow.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            return QString::number(qint64(d));
        return QString::number(d);
    }
    return std::nullopt;
}

} // namespace

// Null counts as missing. Blank text does not: "  " passes and comes back as an empty string.
QString Params::requiredId(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined() || v.isNull())
        throw RequestError::missing(name);
    auto id = idOf(v);
    if (!id)
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be text").arg(name));
    return id->trimmed();
}

std::optional<QString> Params::optionalId(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    auto id = idOf(v);
    if (!id)
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be text").arg(name));
    return id->trimmed();
}

// Stricter than requiredId: numbers are refused, and surrounding blanks are kept.
QString Params::requiredText(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined() || v.isNull())
        throw RequestError::missing(name);
    if (!v.isString())
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be text").arg(name));
    return v.toString();
}

// Keeps three cases apart: an absent key is nullopt, null is an empty text, and a string is
// returned untrimmed.
std::optional<QString> Params::optionalText(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined())
        return std::nullopt;
    if (v.isNull())
        return QString();
    if (!v.isString())
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be text").arg(name));
    return v.toString();
}

// nullopt means "not a flag", which is different from false. Text is compared without case or
// outer blanks, so " Yes " is true, while "maybe" and any list or object give nullopt.
std::optional<bool> Params::flagOf(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isNull())
        return false;
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("t") || s == QLatin1String("true") || s == QLatin1String("yes")
            || s == QLatin1String("1") || s == QLatin1String("on"))
            return true;
        if (s.isEmpty() || s == QLatin1String("nil") || s == QLatin1String("false") || s == QLatin1String("no")
            || s == QLatin1String("0") || s == QLatin1String("off"))
            return false;
    }
    return std::nullopt;
}

std::optional<bool> Params::optionalFlag(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined())
        return std::nullopt;
    auto f = flagOf(v);
    if (!f)
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be a flag").arg(name));
    return f;
}

DateInput Params::date(const QString &name) const
{
    return DateInput::fromJson(m_object.value(name), m_object.contains(name));
}

// A single string stands for a list of one, and null for an empty list. One element that is not a
// string rejects the whole list.
std::optional<QStringList> Params::optionalTextList(const QString &name) const
{
    const QJsonValue v = m_object.value(name);
    if (v.isUndefined())
        return std::nullopt;
    if (v.isNull())
        return QStringList();
    if (v.isString())
        return QStringList{v.toString()};
    if (!v.isArray())
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be a list of texts").arg(name));
    QStringList out;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString())
            throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be a list of texts").arg(name));
        out << item.toString();
    }
    return out;
}

std::optional<QString> Params::optionalState(const QString &name) const
{
    auto text = optionalText(name);
    if (!text)
        return std::nullopt;
    return text->trimmed().toUpper();
}

// nullopt stands for "no value" and covers null, false and blank text. Zero is a value and gives
// "0"; other text keeps its outer blanks.
std::optional<QString> Params::propertyValueOf(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (v.isBool())
        return v.toBool() ? std::optional<QString>(QStringLiteral("t")) : std::nullopt;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 9.2e18)
            return QString::number(qint64(d));
        return QString::number(d);
    }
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
