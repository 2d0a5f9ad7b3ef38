/*
 * Builds a contact from one search entry and hashes it over the same five members that equality
 * compares, so equal contacts hash alike.
 */
#include "settings/ContactResult.h"

#include "data/NewRecordId.h"
#include "settings/ConfigJson.h"

#include <QHashFunctions>

ContactResult ContactResult::fromJson(const QJsonObject &object)
{
    using namespace ConfigJson;
    ContactResult contact;
    // An entry without an id gets one made here, so `id` is filled in either way.
    contact.id = optionalText(object, QStringLiteral("id")).value_or(NewRecordId::make());
    contact.fullName = text(object, QStringLiteral("full_name"));
    contact.primaryEmail = optionalText(object, QStringLiteral("primary_email"));
    contact.primaryPhone = optionalText(object, QStringLiteral("primary_phone"));
    contact.organization = optionalText(object, QStringLiteral("organization"));
    return contact;
}

namespace {
size_t combineOptionalText(size_t seed, const std::optional<QString> &text)
{
    // Presence is hashed before the text, so an absent text and an empty one feed the hash
    // differently.
    seed = qHashMulti(seed, text.has_value());
    return text ? qHashMulti(seed, *text) : seed;
}
} // namespace

size_t qHash(const ContactResult &contact, size_t seed)
{
    seed = qHashMulti(seed, contact.id, contact.fullName);
    seed = combineOptionalText(seed, contact.primaryEmail);
    seed = combineOptionalText(seed, contact.primaryPhone);
    return combineOptionalText(seed, contact.organization);
}
