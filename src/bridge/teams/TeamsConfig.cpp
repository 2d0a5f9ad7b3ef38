/*
 * Converts the sign-in record from and to the text of teams.json. Reading is strict and stops at
 * the first fault, with a message in `error`; writing builds the text by hand from a fixed list of
 * fields. The two are not mirror images: tokens are read but not written, so a file with tokens
 * loses them at the next save.
 */
#include "bridge/teams/TeamsConfig.h"

#include "bridge/DateFormatters.h"
#include "bridge/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>

namespace {
// An optional string member: absent when missing or null, an error otherwise
// unless it is a string.
bool readOptional(const QJsonObject &object, const char *key, std::optional<QString> &out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        *error = QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key));
        return false;
    }
    out = value.toString();
    return true;
}
}

std::optional<TeamsConfig> TeamsConfig::fromFileJson(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("the file does not hold an object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    TeamsConfig config;
    const QJsonValue clientId = object.value(QStringLiteral("client_id"));
    // A null "client_id" is reported as not a string, since just an absent key is undefined.
    if (!clientId.isString()) {
        *error = clientId.isUndefined() ? QStringLiteral("\"client_id\" is missing")
                                        : QStringLiteral("\"client_id\" is not a string");
        return std::nullopt;
    }
    config.clientId = clientId.toString();
    std::optional<QString> expiry;
    // The || chain stops at the first failure, so `error` names the first bad member. The expiry
    // is read as text here and turned into a date below.
    if (!readOptional(object, "access_token", config.accessToken, error)
        || !readOptional(object, "refresh_token", config.refreshToken, error)
        || !readOptional(object, "token_expiry", expiry, error)
        || !readOptional(object, "user_id", config.userId, error)
        || !readOptional(object, "user_display_name", config.userDisplayName, error)
        || !readOptional(object, "user_email", config.userEmail, error))
        return std::nullopt;
    if (expiry) {
        // Whole seconds only: a fraction makes the date unreadable.
        config.tokenExpiry = DateFormatters::parseIso8601(*expiry);
        if (!config.tokenExpiry) {
            *error = QStringLiteral("\"token_expiry\" is not an ISO 8601 date-time with whole seconds");
            return std::nullopt;
        }
    }
    return config;
}

QByteArray TeamsConfig::toFileJson() const
{
    // Sorted by key; the tokens stay out of the file.
    const QList<QPair<const char *, std::optional<QString>>> fields = {
        {"client_id", clientId},
        {"token_expiry", tokenExpiry ? std::optional<QString>(DateFormatters::iso8601(*tokenExpiry)) : std::nullopt},
        {"user_display_name", userDisplayName},
        {"user_email", userEmail},
        {"user_id", userId},
    };
    QByteArray text = "{";
    bool first = true;
    for (const auto &[key, value] : fields) {
        if (!value)
            continue;
        // The separator goes before a field, not after it, so skipped fields leave no stray comma.
        // With a client id "abc" and an e-mail "x", the second field is preceded by ",\n  " and
        // the last has nothing after it but the closing brace's line.
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += *JsonWriter::write(QString::fromLatin1(key)) + " : " + *JsonWriter::write(*value);
    }
    text += first ? "}\n" : "\n}\n";
    return text;
}
