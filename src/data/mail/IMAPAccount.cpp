/*
 * Reads mail accounts from two kinds of JSON, writes them back, and derives their key and label. A
 * reply from the daemon is read leniently, with defaults for what is absent, while the record's
 * own form is read strictly, so a damaged record is refused rather than filled in. Both readers
 * keep an absent optional text apart from an empty one.
 */
#include "data/mail/IMAPAccount.h"

#include "platform/ReplyReader.h"

#include <QHashFunctions>

namespace {

std::optional<QString> optionalText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QString IMAPAccount::id() const
{
    // Port, SSL and the optional texts are not part of the key, so it stays the same when they
    // change.
    return server + QLatin1Char(':') + username;
}

QString IMAPAccount::displayName() const
{
    // An empty name counts as none here, although the field itself keeps the difference.
    if (name && !name->isEmpty())
        return *name;
    if (username.contains(QLatin1Char('@')))
        return username;
    return username + QLatin1Char('@') + server;
}

std::optional<IMAPAccount> IMAPAccount::fromReply(const QJsonObject &row)
{
    const QJsonValue server = row.value(QLatin1String("server"));
    const QJsonValue username = row.value(QLatin1String("username"));
    if (!server.isString() || !username.isString())
        return std::nullopt;
    IMAPAccount account;
    account.server = server.toString();
    account.username = username.toString();
    account.port = ReplyReader::wholeNumber(row.value(QLatin1String("port"))).value_or(993);
    const QJsonValue ssl = row.value(QLatin1String("use_ssl"));
    account.useSSL = ssl.isBool() ? ssl.toBool() : true;
    account.name = optionalText(row, "name");
    account.keychainServer = optionalText(row, "keychain_server");
    return account;
}

QJsonObject IMAPAccount::toJson() const
{
    QJsonObject object{{QStringLiteral("server"), server},
                       {QStringLiteral("port"), port},
                       {QStringLiteral("username"), username},
                       {QStringLiteral("use_ssl"), useSSL}};
    // Only an absent value is left out; an empty text is written, so it reads back as present and
    // the record stays equal to itself.
    if (name)
        object.insert(QStringLiteral("name"), *name);
    if (keychainServer)
        object.insert(QStringLiteral("keychain_server"), *keychainServer);
    return object;
}

std::optional<IMAPAccount> IMAPAccount::fromJson(const QJsonObject &object)
{
    const QJsonValue server = object.value(QLatin1String("server"));
    const QJsonValue username = object.value(QLatin1String("username"));
    const QJsonValue ssl = object.value(QLatin1String("use_ssl"));
    const auto port = ReplyReader::wholeNumber(object.value(QLatin1String("port")));
    if (!server.isString() || !username.isString() || !ssl.isBool() || !port)
        return std::nullopt;
    // optionalText() would read a number or an object as absent, so a wrong type is refused here
    // first. Missing and null both pass as absent.
    for (const char *key : {"name", "keychain_server"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull() && !value.isString())
            return std::nullopt;
    }
    // The values are given by position and must follow the order in which the struct declares its
    // fields.
    return IMAPAccount{server.toString(), *port, username.toString(), ssl.toBool(),
                       optionalText(object, "name"), optionalText(object, "keychain_server")};
}

size_t qHash(const IMAPAccount &account, size_t seed)
{
    // value_or() makes an absent text and an empty one hash alike; the has_value() flags tell them
    // apart, as operator== does.
    return qHashMulti(seed, account.server, account.port, account.username, account.useSSL,
                      account.name.value_or(QString()), account.name.has_value(),
                      account.keychainServer.value_or(QString()), account.keychainServer.has_value());
}
