/*
 * Reads delegates from two JSON forms and writes one of them. Daemon rows use keys such as area_id
 * and are read leniently: only a name is required, and a malformed list becomes an empty one. The
 * stored form uses keys such as areaId and is read strictly: one value of the wrong type refuses
 * the whole object.
 */
#include "data/Delegate.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace {

std::optional<QString> optionalText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A list of texts; nothing when the value is not an array of strings.
std::optional<QStringList> textList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    // One item that is not a string refuses the whole list, while an empty array gives an empty
    // list. fromJson depends on that difference.
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

} // namespace

std::optional<Delegate> Delegate::fromDaemon(const QJsonObject &row)
{
    const QJsonValue name = row.value(QLatin1String("name"));
    if (!name.isString() || name.toString().isEmpty())
        return std::nullopt;
    Delegate delegate;
    delegate.name = name.toString();
    const QJsonValue id = row.value(QLatin1String("id"));
    // Without a text id the name stands in, so "Build Team" gets the id "Build-Team". replace()
    // changes its string in place, hence the copy that leaves the name alone.
    delegate.id = id.isString() ? id.toString() : QString(delegate.name).replace(QLatin1Char(' '), QLatin1Char('-'));
    delegate.areaId = optionalText(row.value(QLatin1String("area_id")));
    delegate.projectIds = textList(row.value(QLatin1String("project_ids"))).value_or(QStringList{});
    delegate.emailFolderIds = textList(row.value(QLatin1String("email_folder_ids"))).value_or(QStringList{});
    delegate.imapFolderIds = textList(row.value(QLatin1String("imap_folder_ids"))).value_or(QStringList{});
    delegate.notes = optionalText(row.value(QLatin1String("notes")));
    return delegate;
}

QJsonObject Delegate::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("projectIds"), QJsonArray::fromStringList(projectIds)},
                       {QStringLiteral("emailFolderIds"), QJsonArray::fromStringList(emailFolderIds)},
                       {QStringLiteral("imapFolderIds"), QJsonArray::fromStringList(imapFolderIds)}};
    // An absent value gets no key at all, whereas an empty text is written and so stays distinct
    // from an absent one.
    if (areaId)
        object.insert(QStringLiteral("areaId"), *areaId);
    if (notes)
        object.insert(QStringLiteral("notes"), *notes);
    return object;
}

std::optional<Delegate> Delegate::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const auto projects = textList(object.value(QLatin1String("projectIds")));
    const auto email = textList(object.value(QLatin1String("emailFolderIds")));
    const auto imap = textList(object.value(QLatin1String("imapFolderIds")));
    if (!id.isString() || !name.isString() || !projects || !email || !imap)
        return std::nullopt;
    // Missing and null both read as absent. Other types must be caught here, because optionalText
    // would quietly turn a number into an absent value.
    for (const char *key : {"areaId", "notes"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull() && !value.isString())
            return std::nullopt;
    }
    // Filled by position; the three lists have the same type, so the compiler would not notice a
    // swap.
    return Delegate{id.toString(), name.toString(), optionalText(object.value(QLatin1String("areaId"))),
                    *projects, *email, *imap, optionalText(object.value(QLatin1String("notes")))};
}

// The id alone is enough as long as equal delegates have equal ids; two that share an id but
// differ elsewhere merely share a hash value.
size_t qHash(const Delegate &delegate, size_t seed)
{
    return qHash(delegate.id, seed);
}
