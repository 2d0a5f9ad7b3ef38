/*
 * Turns a "people" entry into a delegate record and hashes records by personId alone, in step with
 * their equality.
 */
#include "settings/DelegateItem.h"

#include "data/ReplyDates.h"
#include "settings/ConfigJson.h"

#include <QHash>

namespace {
QStringList listOrSingle(const QJsonObject &object, const QString &key, const QString &single)
{
    // A list that could be read wins over the single value. With no "phone_numbers" and a phone of
    // "555" the result is {"555"}; with neither it is empty.
    if (const auto list = ConfigJson::textList(object, key))
        return *list;
    return single.isEmpty() ? QStringList() : QStringList{single};
}
} // namespace

DelegateItem DelegateItem::fromJson(const QJsonObject &object)
{
    using namespace ConfigJson;
    DelegateItem item;
    item.personId = text(object, QStringLiteral("id"));
    item.name = text(object, QStringLiteral("name"));
    item.email = text(object, QStringLiteral("email"));
    // Uses `item.email`, so the single address has to be read first; the same goes for the phone
    // below.
    item.emailAddresses = listOrSingle(object, QStringLiteral("email_addresses"), item.email);
    item.phone = text(object, QStringLiteral("phone"));
    item.phoneNumbers = listOrSingle(object, QStringLiteral("phone_numbers"), item.phone);
    item.organization = text(object, QStringLiteral("organization"));
    item.jobTitle = text(object, QStringLiteral("job_title"));
    item.addresses = textListOrEmpty(object, QStringLiteral("addresses"));
    item.birthday = ReplyDates::internet(object, QStringLiteral("birthday"));
    item.socialProfiles = textListOrEmpty(object, QStringLiteral("social_profiles"));
    item.notes = text(object, QStringLiteral("notes"));
    item.contactId = optionalText(object, QStringLiteral("contact_id"));
    return item;
}

size_t qHash(const DelegateItem &item, size_t seed)
{
    // Hashing further members would let two equal records hash differently and break lookups in a
    // QSet or QHash.
    return qHash(item.personId, seed);
}
