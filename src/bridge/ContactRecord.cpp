/*
 * Turns one parsed vCard into the bridge's JSON contact record and answers what callers filter,
 * sort and match by. The constructor reads the id, the name parts and the organization once; the
 * other properties are read from the card when a method asks for them. The record keeps a pointer
 * to the card, not a copy, so the card must stay alive and in place for as long as the record is
 * used.
 */
#include "bridge/ContactRecord.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

ContactRecord::ContactRecord(const VCard &card)
    : m_card(&card)
{
    m_id = text(QStringLiteral("UID"));
    // The file's base name stands in for a missing UID, so the card still has an id that a get
    // request can name.
    if (m_id.isEmpty())
        m_id = card.fileBaseName;
    if (const VCardProperty *org = card.first(QStringLiteral("ORG"))) {
        const QStringList parts = org->components();
        m_organization = parts.value(0).trimmed();
        m_department = parts.value(1).trimmed();
    }
    if (const VCardProperty *n = card.first(QStringLiteral("N"))) {
        // Each component is a list ("Doe;John,Paul": the given names John
        // and Paul), shown as its names with a space between them.
        const QList<QStringList> parts = n->componentLists();
        // Blank names are dropped before joining, so "John,,Paul" gives "John Paul" with one
        // space. A component the card doesn't have is an empty list here and gives an empty
        // string.
        const auto names = [&parts](int at) {
            QStringList kept;
            for (const QString &name : parts.value(at))
                if (!name.trimmed().isEmpty())
                    kept.append(name.trimmed());
            return kept.join(QLatin1Char(' '));
        };
        m_family = names(0);
        m_given = names(1);
        m_middle = names(2);
    } else {
        // No structured name: a person's formatted name stands as the given name.
        const QString formatted = text(QStringLiteral("FN")).trimmed();
        // A card whose formatted name is just its organization keeps an empty given name, so the
        // organization isn't repeated as a person's name. This needs ORG to have been read above.
        if (formatted != m_organization)
            m_given = formatted;
    }
}

QString ContactRecord::text(const QString &name) const
{
    const VCardProperty *property = m_card->first(name);
    return property ? property->text() : QString();
}

bool ContactRecord::isGroup() const
{
    const QString kind = (text(QStringLiteral("KIND")) + text(QStringLiteral("X-ADDRESSBOOKSERVER-KIND"))).trimmed();
    return kind.compare(QLatin1String("group"), Qt::CaseInsensitive) == 0;
}

QString ContactRecord::groupName() const
{
    const QString formatted = text(QStringLiteral("FN")).trimmed();
    return formatted.isEmpty() ? m_given : formatted;
}

QStringList ContactRecord::searchableNames() const
{
    // Only the text before the first comma is used: "Johnny,JJ" gives "Johnny".
    const QString nickname = text(QStringLiteral("NICKNAME")).section(QLatin1Char(','), 0, 0).trimmed();
    return {m_given, m_middle, m_family, nickname, m_organization};
}

QString ContactRecord::labelOf(const VCard &card, const VCardProperty &property)
{
    if (const VCardProperty *label = card.inGroup(property.group, QStringLiteral("X-ABLABEL"))) {
        // Apple wraps its built-in labels, as in "_$!<Mobile>!$_", which gives "mobile". A label
        // without the wrapping is returned as written, case included.
        static const QRegularExpression apple(QStringLiteral("^_\\$!<(.*)>!\\$_$"));
        const QString text = label->text();
        const QRegularExpressionMatch match = apple.match(text);
        if (!match.hasMatch())
            return text;
        const QString known = match.captured(1);
        return known == QLatin1String("iPhone") ? known : known.toLower();
    }
    // The order of the tests decides between several types: "cell" with "home" gives "mobile", and
    // "fax" with "home" gives "home fax" because fax is tested before the plain types. The
    // comparison is case-sensitive and expects lower-case types.
    const QStringList types = property.types();
    const bool fax = types.contains(QStringLiteral("fax"));
    if (types.contains(QStringLiteral("iphone")))
        return QStringLiteral("iPhone");
    if (types.contains(QStringLiteral("cell")))
        return QStringLiteral("mobile");
    if (fax)
        return types.contains(QStringLiteral("home")) ? QStringLiteral("home fax")
             : types.contains(QStringLiteral("work")) ? QStringLiteral("work fax")
                                                      : QStringLiteral("other fax");
    for (const char *plain : {"pager", "main", "home", "work", "school", "other"})
        if (types.contains(QLatin1String(plain)))
            return QString::fromLatin1(plain);
    return {};
}

QJsonObject ContactRecord::toJson(bool full) const
{
    // These keys are in each record, even when their value is empty. Trimming the full name
    // removes the stray space when the given or family name is missing; the middle name is not
    // part of it.
    QJsonObject record{
        {QStringLiteral("id"), m_id},
        {QStringLiteral("given_name"), m_given},
        {QStringLiteral("family_name"), m_family},
        {QStringLiteral("full_name"), (m_given + QLatin1Char(' ') + m_family).trimmed()},
        {QStringLiteral("has_image"), m_card->first(QStringLiteral("PHOTO")) != nullptr},
    };
    const QString nickname = text(QStringLiteral("NICKNAME")).section(QLatin1Char(','), 0, 0).trimmed();
    if (!nickname.isEmpty())
        record.insert(QStringLiteral("nickname"), nickname);
    if (!m_organization.isEmpty())
        record.insert(QStringLiteral("organization"), m_organization);

    // Collects the properties of one name as label and value pairs under arrayKey, and repeats the
    // first kept value under primaryKey if one is given. When no value is left, neither key is
    // written.
    auto labelled = [this](const QString &name, const QString &arrayKey, const QString &primaryKey,
                           QJsonObject &into) {
        QJsonArray values;
        for (const VCardProperty *property : m_card->all(name)) {
            QString value = property->text().trimmed();
            if (name == QLatin1String("TEL") && value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                value = value.mid(4);
            if (name == QLatin1String("EMAIL") && value.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
                value = value.mid(7);
            // Tested after the prefix is cut, so a bare "tel:" is dropped too and can't become the
            // primary value.
            if (value.isEmpty())
                continue;
            values.append(QJsonObject{{QStringLiteral("label"), labelOf(*m_card, *property)},
                                      {QStringLiteral("value"), value}});
        }
        if (values.isEmpty())
            return;
        into.insert(arrayKey, values);
        if (!primaryKey.isEmpty())
            into.insert(primaryKey, values.first().toObject().value(QStringLiteral("value")));
    };
    labelled(QStringLiteral("EMAIL"), QStringLiteral("emails"), QStringLiteral("primary_email"), record);
    labelled(QStringLiteral("TEL"), QStringLiteral("phones"), QStringLiteral("primary_phone"), record);
    if (!full)
        return record;

    if (!m_middle.isEmpty())
        record.insert(QStringLiteral("middle_name"), m_middle);
    const QString title = text(QStringLiteral("TITLE")).trimmed();
    if (!title.isEmpty())
        record.insert(QStringLiteral("job_title"), title);
    if (!m_department.isEmpty())
        record.insert(QStringLiteral("department"), m_department);
    const QString note = text(QStringLiteral("NOTE"));
    if (!note.isEmpty())
        record.insert(QStringLiteral("notes"), note);
    if (const VCardProperty *bday = m_card->first(QStringLiteral("BDAY"))) {
        // "1980-05-17", "19800517" or a date-time; a year-less "--0517" gives no date.
        const QString value = bday->text().trimmed().left(10);
        QDate date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        // The compact form needs a shorter cut: "19800517T000000" is "19800517T0" after the first
        // one, which fails above, and its first 8 characters then parse as 1980-05-17.
        if (!date.isValid())
            date = QDate::fromString(value.left(8), QStringLiteral("yyyyMMdd"));
        if (date.isValid())
            record.insert(QStringLiteral("birthday"), date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    labelled(QStringLiteral("URL"), QStringLiteral("urls"), QString(), record);
    QJsonArray addresses;
    for (const VCardProperty *adr : m_card->all(QStringLiteral("ADR"))) {
        const QStringList parts = adr->components();
        // Components 0 and 1, the post office box and the extended address, are not reported. A
        // short ADR gives empty strings for the parts it lacks.
        addresses.append(QJsonObject{
            {QStringLiteral("label"), labelOf(*m_card, *adr)},
            {QStringLiteral("street"), parts.value(2)},
            {QStringLiteral("city"), parts.value(3)},
            {QStringLiteral("state"), parts.value(4)},
            {QStringLiteral("postal_code"), parts.value(5)},
            {QStringLiteral("country"), parts.value(6)},
        });
    }
    if (!addresses.isEmpty())
        record.insert(QStringLiteral("addresses"), addresses);
    return record;
}
