#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One contact found by halvorn-bridge's contact search. Equal when all five
// members are equal (an absent text equals only an absent one).
struct ContactResult
{
    QString id;
    QString fullName;
    std::optional<QString> primaryEmail;
    std::optional<QString> primaryPhone;
    std::optional<QString> organization;

    static ContactResult fromJson(const QJsonObject &object);

    bool operator==(const ContactResult &other) const = default;
};

size_t qHash(const ContactResult &contact, size_t seed = 0);
