/*
 * Builds accounts from two JSON sources and writes them back out for replies. The bridge's objects
 * are read leniently, with defaults for the port and TLS, while file entries must have each
 * required key in the right kind or are refused with a reason. Both readers leave optional texts
 * empty when they are absent or of another kind.
 */
#include "halvornd/mail/MailAccount.h"

namespace {
bool isWholeNumber(const QJsonValue &v)
{
    // JSON numbers are doubles: 993 and 993.0 pass, while 993.5 fails because toInteger() gives 0
    // for it. The text "993" is not a number and fails too.
    return v.isDouble() && v.toDouble() == double(v.toInteger());
}
}

QString MailAccount::displayName() const
{
    if (!name.isEmpty())
        return name;
    if (username.contains(QLatin1Char('@')))
        return username;
    return username + QLatin1Char('@') + server;
}

std::optional<MailAccount> MailAccount::fromBridge(const QJsonObject &object)
{
    const QJsonValue server = object.value(QStringLiteral("server"));
    const QJsonValue username = object.value(QStringLiteral("username"));
    if (!server.isString() || !username.isString())
        return std::nullopt;
    MailAccount account;
    account.server = server.toString();
    account.username = username.toString();
    const QJsonValue port = object.value(QStringLiteral("port"));
    account.port = isWholeNumber(port) ? int(port.toInteger()) : 993;
    const QJsonValue ssl = object.value(QStringLiteral("use_ssl"));
    account.useSSL = ssl.isBool() ? ssl.toBool() : true;
    account.name = object.value(QStringLiteral("name")).toString();
    account.keychainServer = object.value(QStringLiteral("keychain_server")).toString();
    // allowInsecure stays false here whatever the object holds; MailAccountSource::accounts()
    // fills it in from the file.
    return account;
}

std::optional<MailAccount> MailAccount::fromFile(const QJsonValue &value, QString *error)
{
    // The caller may pass a null error when the reason does not matter.
    auto fail = [error](const QString &why) -> std::optional<MailAccount> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("not an object"));
    const QJsonObject o = value.toObject();
    const QJsonValue server = o.value(QStringLiteral("server"));
    const QJsonValue port = o.value(QStringLiteral("port"));
    const QJsonValue username = o.value(QStringLiteral("username"));
    const QJsonValue ssl = o.value(QStringLiteral("use_ssl"));
    // A missing key gives an undefined value, which fails the kind test just as a wrong kind does.
    // The first failure found is the one reported.
    if (!server.isString())
        return fail(QStringLiteral("\"server\" missing or not text"));
    if (!isWholeNumber(port))
        return fail(QStringLiteral("\"port\" missing or not a whole number"));
    if (!username.isString())
        return fail(QStringLiteral("\"username\" missing or not text"));
    if (!ssl.isBool())
        return fail(QStringLiteral("\"use_ssl\" missing or not true/false"));
    MailAccount account;
    account.server = server.toString();
    account.port = int(port.toInteger());
    account.username = username.toString();
    account.useSSL = ssl.toBool();
    account.name = o.value(QStringLiteral("name")).toString();
    account.keychainServer = o.value(QStringLiteral("keychain_server")).toString();
    // Cleartext login needs a real JSON true; a text "true" or a number counts as false.
    account.allowInsecure = o.value(QStringLiteral("allow_insecure")).toBool(false);
    return account;
}

QJsonObject MailAccount::toReply() const
{
    // The name falls back to the bare user name, not to displayName(): "anna" stays "anna" without
    // the server. allowInsecure is not part of the reply.
    QJsonObject o{
        {QStringLiteral("server"), server},
        {QStringLiteral("port"), port},
        {QStringLiteral("username"), username},
        {QStringLiteral("use_ssl"), useSSL},
        {QStringLiteral("name"), name.isEmpty() ? username : name},
    };
    if (!keychainServer.isEmpty())
        o.insert(QStringLiteral("keychain_server"), keychainServer);
    return o;
}
