#pragma once

#include "bridge/VCard.h"

#include <QJsonObject>
#include <QString>

// The bridge's contact record of one vCard, in its short form (search, all,
// recent) or its full form (get), and the few fields the provider sorts and
// matches by.
class ContactRecord
{
public:
    explicit ContactRecord(const VCard &card);

    QString id() const { return m_id; }
    QString givenName() const { return m_given; }
    QString familyName() const { return m_family; }
    // The names a search matches: given, middle, family, nickname, organization.
    QStringList searchableNames() const;
    bool isGroup() const;
    QString groupName() const;

    QJsonObject toJson(bool full) const;

    // The display text of a property's label: an Apple "X-ABLabel" of its
    // group, else its TYPE values ("home", "work", "mobile", "home fax"...).
    static QString labelOf(const VCard &card, const VCardProperty &property);

private:
    QString text(const QString &name) const;

    const VCard *m_card;
    QString m_id;
    QString m_given;
    QString m_family;
    QString m_middle;
    QString m_organization;
    QString m_department;
};
