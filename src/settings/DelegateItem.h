#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// A person work can be delegated to, as the settings window holds it. The
// id is made fresh for every record (a row's identity); two records are
// equal, and hash alike, when their personId (the delegate's "id" in
// halvornd's configuration) is the same.
struct DelegateItem
{
    QUuid id = QUuid::createUuid();
    QString personId;
    QString name;
    QString email;
    QStringList emailAddresses;
    QString phone;
    QStringList phoneNumbers;
    QString organization;
    QString jobTitle;
    QStringList addresses;
    std::optional<QDateTime> birthday;
    QStringList socialProfiles;
    QString notes;
    std::optional<QString> contactId;

    // From one entry of the configuration's "people" list. A member of
    // another type counts as missing; "email_addresses" and "phone_numbers"
    // fall back to a one-element list of "email" or "phone" when those are
    // not empty; "birthday" is read only as an internet date-time.
    static DelegateItem fromJson(const QJsonObject &object);

    bool operator==(const DelegateItem &other) const { return personId == other.personId; }
};

size_t qHash(const DelegateItem &item, size_t seed = 0);
