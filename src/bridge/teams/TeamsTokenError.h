#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// An error reply of the identity platform: "error" required,
// "error_description" optional.
struct TeamsTokenError
{
    QString error;
    std::optional<QString> description;

    static std::optional<TeamsTokenError> decode(const QByteArray &body);

    // The description, else the error code.
    QString text() const { return description.value_or(error); }
};
