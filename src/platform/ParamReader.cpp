/*
 * Reads members of a request's JSON object and throws the daemon's exception when one is missing
 * or has the wrong form. The optional readers choose a coercion by mode and hand it to member(),
 * which tells absence from a bad value; the required readers call the optional ones and turn an
 * empty result into a refusal. Since a refusal throws, a value that comes back has passed its
 * checks.
 */
#include "platform/ParamReader.h"

#include "platform/ParamCoercion.h"

namespace {

std::optional<QJsonObject> objectOf(const QJsonValue &value)
{
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

} // namespace

void ParamReader::refuse(const QString &code, const QString &message) const
{
    // The maker must return a non-null exception pointer: rethrowing a null one is undefined, and
    // callers rely on this function not returning.
    std::rethrow_exception(m_refusal(code, message));
}

void ParamReader::refuseMissing(const QString &name) const
{
    refuse(QStringLiteral("missing_param"), QStringLiteral("Missing parameter: %1").arg(name));
}

const QString &ParamReader::present(const QString &name) const
{
    if (!m_object.contains(name))
        refuseMissing(name);
    return name;
}

// T follows from the coercion's return type. The template is defined here and not in the header,
// so it can be instantiated only by code in this file.
template <typename T>
std::optional<T> ParamReader::member(const QString &name, std::optional<T> (*coerce)(const QJsonValue &),
                                     const char *expected, bool nullIsAbsent) const
{
    const QJsonValue value = m_object.value(name);
    // An absent member reads as undefined. With nullIsAbsent false, null goes on to the coercion,
    // which gives it a meaning such as "" or false.
    if (value.isUndefined() || (nullIsAbsent && value.isNull()))
        return std::nullopt;
    std::optional<T> coerced = coerce(value);
    if (!coerced)
        refuse(QStringLiteral("invalid_param"),
               QStringLiteral("Invalid parameter: %1 must be %2").arg(name, QLatin1String(expected)));
    return coerced;
}

QString ParamReader::requiredId(const QString &name) const
{
    const std::optional<QString> id = optionalId(name);
    if (!id)
        refuseMissing(name);
    return *id;
}

std::optional<QString> ParamReader::optionalId(const QString &name) const
{
    // Null is absent in both modes, so a null id is reported as missing when required, not as
    // invalid.
    const std::optional<QString> id = strict() ? member(name, &ParamCoercion::exactText, "a text", true)
                                               : member(name, &ParamCoercion::id, "text", true);
    // Trimming comes after the presence test: " a " gives "a", and an id of blanks gives "", which
    // still counts as given.
    return id ? std::optional<QString>(id->trimmed()) : std::nullopt;
}

QString ParamReader::requiredText(const QString &name) const
{
    // Tested before optionalText(), which in lenient mode would turn null into "": a required text
    // may be "" but not null. After this test the optional below holds a value or the call has
    // thrown.
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined() || value.isNull())
        refuseMissing(name);
    return *optionalText(name);
}

std::optional<QString> ParamReader::optionalText(const QString &name) const
{
    if (strict())
        return member(name, &ParamCoercion::exactText, "a text", true);
    return member(name, &ParamCoercion::text, "text", false);
}

std::optional<bool> ParamReader::optionalFlag(const QString &name) const
{
    if (strict())
        return member(name, &ParamCoercion::exactFlag, "true or false", true);
    return member(name, &ParamCoercion::flag, "a flag", false);
}

bool ParamReader::requiredFlag(const QString &name) const
{
    // In lenient mode a null member passes present() and reads as false; an absent one is refused
    // there.
    const std::optional<bool> flag = optionalFlag(present(name));
    if (!flag) // null, which only the strict mode reads as none
        refuseMissing(name);
    return *flag;
}

std::optional<QStringList> ParamReader::optionalTextList(const QString &name) const
{
    if (strict())
        return member(name, &ParamCoercion::exactTextList, "a list of texts", true);
    std::optional<QStringList> list = member(name, &ParamCoercion::textList, "a list of texts", false);
    // Reached in lenient mode alone, as the strict branch has returned. 10000 items pass, 10001
    // are refused.
    if (list && list->size() > MaxListItems)
        refuse(QStringLiteral("invalid_param"),
               QStringLiteral("Invalid parameter: %1 has %2 items (at most %3)").arg(name).arg(list->size()).arg(MaxListItems));
    return list;
}

std::optional<QStringList> ParamReader::optionalTags(const QString &name) const
{
    std::optional<QStringList> tags = optionalTextList(name);
    if (!tags)
        return tags;
    // Applies in both modes, after any general list limit: 100 tags pass and 101 are refused. In
    // lenient mode a list over 10000 is refused earlier, with the message about items.
    if (tags->size() > MaxTags)
        refuse(QStringLiteral("invalid_param"),
               QStringLiteral("Invalid parameter: %1 has %2 tags (at most %3)").arg(name).arg(tags->size()).arg(MaxTags));
    // Lengths are QString sizes, in UTF-16 units, so a character outside the basic plane counts as
    // two. as_const keeps the loop from detaching the list.
    for (const QString &tag : std::as_const(*tags))
        if (tag.size() > MaxTagLength)
            refuse(QStringLiteral("invalid_param"),
                   QStringLiteral("Invalid parameter: a tag in %1 is longer than %2 characters").arg(name).arg(MaxTagLength));
    return tags;
}

QStringList ParamReader::requiredTextList(const QString &name) const
{
    std::optional<QStringList> list = optionalTextList(present(name));
    if (!list) // null, which only the strict mode reads as none
        refuseMissing(name);
    return *list;
}

std::optional<qint64> ParamReader::optionalInteger(const QString &name) const
{
    // Both coercions refuse null, so it is treated as absent here; otherwise an optional null
    // would be an invalid parameter.
    return member(name, strict() ? &ParamCoercion::exactInteger : &ParamCoercion::integer, "a whole number", true);
}

std::optional<QJsonObject> ParamReader::optionalObject(const QString &name) const
{
    return member(name, &objectOf, "an object", true);
}
