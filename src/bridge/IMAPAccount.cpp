/*
 * Checks one JSON account entry key by key, and builds the object sent back in a reply. The
 * required keys come first, then the optional ones, and reading stops at the first that does not
 * fit, so the error names a single key. In a reply a missing name is filled in, while a missing
 * keychain server is left out.
 */
#include "bridge/IMAPAccount.h"

#include "bridge/JsonWriter.h"

namespace {
// Missing and null both succeed and leave out untouched, so the caller's field stays unset. Only a
// value of another kind fails, and only then is error written. An empty string counts as present.
bool optionalText(const QJsonObject &object, const QString &key, std::optional<QString> *out, QString *error)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        *error = QStringLiteral("\"%1\" is not a string").arg(key);
        return false;
    }
    *out = value.toString();
    return true;
}
}

std::optional<IMAPAccount> IMAPAccount::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        *error = QStringLiteral("an entry is not an object");
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const auto missing = [&](const char *key, const char *kind) {
        *error = QStringLiteral("\"%1\" is missing or not %2").arg(QLatin1String(key), QLatin1String(kind));
        return std::nullopt;
    };
    IMAPAccount account;
    if (!object.value(QStringLiteral("server")).isString())
        return missing("server", "a string");
    account.server = object.value(QStringLiteral("server")).toString();
    // The kind is tested before the conversion because toInteger() gives 0 for a value that is not
    // an integer, which would pass for a real port.
    if (!JsonWriter::isInteger(object.value(QStringLiteral("port"))))
        return missing("port", "an integer");
    account.port = object.value(QStringLiteral("port")).toInteger();
    if (!object.value(QStringLiteral("username")).isString())
        return missing("username", "a string");
    account.username = object.value(QStringLiteral("username")).toString();
    if (!object.value(QStringLiteral("use_ssl")).isBool())
        return missing("use_ssl", "a Boolean");
    account.useSSL = object.value(QStringLiteral("use_ssl")).toBool();
    if (!optionalText(object, QStringLiteral("name"), &account.name, error)
        || !optionalText(object, QStringLiteral("keychain_server"), &account.keychainServer, error))
        return std::nullopt;
    return account;
}

QJsonObject IMAPAccount::toReply() const
{
    QJsonObject reply{
        {QStringLiteral("server"), server},
        {QStringLiteral("port"), port},
        {QStringLiteral("username"), username},
        {QStringLiteral("use_ssl"), useSSL},
        {QStringLiteral("name"), name.value_or(username)},
    };
    if (keychainServer)
        reply.insert(QStringLiteral("keychain_server"), *keychainServer);
    return reply;
}
