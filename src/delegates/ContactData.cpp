/*
 * Turns a contact record in JSON into a ContactData and works out the name to show for it.
 * fromBridge reads the fields one by one, with small helpers that drop empty entries and fold a
 * structured address into lines of text. Nothing here reports an error: a field that cannot be
 * used is left empty. fullName is computed on each call from the stored name parts.
 */
#include "delegates/ContactData.h"

#include "platform/ReplyReader.h"

#include <QJsonArray>

namespace {

// Keeps absence distinct from text for the optional fields, so a later value_or falls back as
// intended instead of finding an empty string.
std::optional<QString> nonEmptyText(const QJsonObject &record, const QString &key)
{
    const QString text = ReplyReader::text(record, key);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The "value" of each labelled entry ({"label", "value"}), empty ones left out.
QStringList labelledValues(const QJsonObject &record, const QString &key)
{
    QStringList values;
    for (const QJsonValue &entry : ReplyReader::array(record, key)) {
        const QString value = ReplyReader::text(entry.toObject(), QStringLiteral("value"));
        if (!value.isEmpty())
            values.append(value);
    }
    return values;
}

// A postal address on lines: street, postal code and city, state, country.
QString postalAddress(const QJsonObject &address)
{
    QStringList lines;
    auto part = [&](const char *key) { return ReplyReader::text(address, QLatin1String(key)).trimmed(); };
    if (!part("street").isEmpty())
        lines.append(part("street"));
    // Trimming after the join removes the separator when one half is missing: "10115" with no city
    // becomes "10115 " and then "10115". With both missing only the space is left, and the line is
    // dropped.
    const QString city = QStringList{part("postal_code"), part("city")}.join(QLatin1Char(' ')).trimmed();
    if (!city.isEmpty())
        lines.append(city);
    if (!part("state").isEmpty())
        lines.append(part("state"));
    if (!part("country").isEmpty())
        lines.append(part("country"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString ContactData::fullName() const
{
    // The separator is added unconditionally and stripped below. An empty given name with "Ng"
    // makes " Ng", which becomes "Ng"; two empty names leave a single space, which becomes empty
    // and lets the nickname take over.
    QString name = givenName + QLatin1Char(' ') + familyName;
    while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t'))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t'))
        name.chop(1);
    if (!name.isEmpty())
        return name;
    return nickname.value_or(QString());
}

ContactData ContactData::fromBridge(const QJsonObject &record)
{
    ContactData contact;
    contact.id = ReplyReader::text(record, QStringLiteral("id"));
    contact.givenName = ReplyReader::text(record, QStringLiteral("given_name"));
    contact.familyName = ReplyReader::text(record, QStringLiteral("family_name"));
    contact.nickname = nonEmptyText(record, QStringLiteral("nickname"));
    contact.phoneNumbers = labelledValues(record, QStringLiteral("phones"));
    contact.emailAddresses = labelledValues(record, QStringLiteral("emails"));
    contact.jobTitle = nonEmptyText(record, QStringLiteral("job_title"));
    contact.organizationName = ReplyReader::text(record, QStringLiteral("organization"));
    for (const QJsonValue &address : ReplyReader::array(record, QStringLiteral("addresses"))) {
        // An address whose parts are all blank folds to an empty string and is skipped.
        const QString text = postalAddress(address.toObject());
        if (!text.isEmpty())
            contact.addresses.append(text);
    }
    // Text that is missing or does not fit the pattern, such as a birthday without a year like
    // "--04-12", parses to an invalid date. The check below then leaves the field unset.
    const QDate birthday =
        QDate::fromString(ReplyReader::text(record, QStringLiteral("birthday")), QStringLiteral("yyyy-MM-dd"));
    if (birthday.isValid())
        contact.birthday = birthday;
    for (const QJsonValue &entry : ReplyReader::array(record, QStringLiteral("social_profiles"))) {
        const QJsonObject profile = entry.toObject();
        const QString user = ReplyReader::text(profile, QStringLiteral("value"));
        // The user text decides whether a profile is kept. An empty label does not drop the entry;
        // it then starts with ": ".
        if (!user.isEmpty())
            contact.socialProfiles.append(ReplyReader::text(profile, QStringLiteral("label")) + QStringLiteral(": ")
                                          + user);
    }
    contact.notes = nonEmptyText(record, QStringLiteral("notes"));
    return contact;
}
