/*
 * Adds to the shared parameter reader the forms that org headings and properties need. Reading is
 * lenient, and refusals come out as RequestError, which the dispatcher answers with its code.
 */
#include "halvornd/server/Params.h"

#include "platform/ParamCoercion.h"
#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/server/RequestError.h"

Params::Params(QJsonObject object)
    : ParamReader(std::move(object), Mode::Lenient, &ParamReader::refusalAs<RequestError>)
{
}

std::optional<bool> Params::flagOf(const QJsonValue &v)
{
    return ParamCoercion::flag(v);
}

DateInput Params::date(const QString &name) const
{
    return DateInput::fromJson(object().value(name), has(name));
}

QString Params::requiredTitle(const QString &name) const
{
    return sanitisedTitle(requiredText(name));
}

std::optional<QString> Params::optionalTitle(const QString &name) const
{
    const std::optional<QString> text = optionalText(name);
    if (!text)
        return std::nullopt;
    return sanitisedTitle(*text);
}

QString Params::sanitisedTitle(const QString &text) const
{
    const auto clean = OrgSanitizer::title(text);
    // refuse() must not return: the next statement reads the optional, which is empty here.
    if (!clean)
        refuse(QStringLiteral("invalid_param"), QStringLiteral("Invalid title: empty"));
    return *clean;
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
    // True is stored as "t", while false removes the property, as null does.
    if (v.isBool())
        return v.toBool() ? std::optional<QString>(QStringLiteral("t")) : std::nullopt;
    if (v.isDouble())
        return ParamCoercion::id(v); // decimal text, every digit kept
    if (v.isString()) {
        // Blank text counts as removal; other text keeps its outer spaces.
        if (v.toString().trimmed().isEmpty())
            return std::nullopt;
        return v.toString();
    }
    // Lists and objects end up here.
    throw RequestError::invalid(QStringLiteral("Invalid property value"));
}
