#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One person of the user's address book, as halvorn-bridge's contacts
// module reads it from the .vcf folders. Identified by `id`.
struct ContactData {
    QString id;
    QString givenName;
    QString familyName;
    std::optional<QString> nickname;
    QStringList phoneNumbers;
    QStringList emailAddresses;
    std::optional<QString> jobTitle;
    QString organizationName;
    QStringList addresses;
    std::optional<QDate> birthday;
    QStringList socialProfiles;
    std::optional<QString> notes;

    // Given and family name, trimmed; else the nickname; else empty.
    QString fullName() const;

    // A contact record of the bridge, short ("all", "search") or full
    // ("get"): what the record lacks stays empty. Empty texts count as
    // absent and are left out of the lists.
    static ContactData fromBridge(const QJsonObject &record);

    bool operator==(const ContactData &other) const { return id == other.id; }
};
