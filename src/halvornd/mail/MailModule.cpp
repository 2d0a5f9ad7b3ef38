#include "halvornd/mail/MailModule.h"

#include "halvornd/config/ConfigStore.h"
#include "halvornd/mail/MailboxReader.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/Dispatcher.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"

#include <climits>

namespace {
const QString mailModuleComponent = QStringLiteral("mail");
const QString disabledKey = QStringLiteral("disabled");
constexpr int defaultLimit = 10;

// A whole number: a JSON number without fraction, or a decimal text.
std::optional<qint64> wholeNumber(const QJsonObject &params, const QString &name)
{
    const QJsonValue v = params.value(name);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isDouble() && v.toDouble() == double(v.toInteger()))
        return v.toInteger();
    bool ok = false;
    const qint64 n = v.isString() ? v.toString().trimmed().toLongLong(&ok) : 0;
    if (!ok)
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be a whole number").arg(name));
    return n;
}

// Logs a failure of one account's mail command, then lets it travel on.
template<typename F>
auto logged(const QString &what, const MailAccount &account, F &&work)
{
    try {
        return work();
    } catch (const RequestError &e) {
        DaemonLog::warn(mailModuleComponent, QStringLiteral("%1 for %2@%3: %4").arg(what, account.username, account.server, e.message()));
        throw;
    }
}
}

MailModule::MailModule(const ConfigStore &config, MailAccountSource source)
    : m_config(config), m_source(std::move(source))
{
}

void MailModule::registerIn(Dispatcher &d)
{
    using K = Dispatcher::Kind;
    const QString mail = QStringLiteral("mail");
    d.add(mail, QStringLiteral("imap_accounts"), K::Read, [this](const QJsonObject &) { return accounts(); });
    d.add(mail, QStringLiteral("imap_mailboxes"), K::Read, [this](const QJsonObject &p) { return mailboxes(p); });
    d.add(mail, QStringLiteral("imap_unread"), K::Read, [this](const QJsonObject &p) { return unread(p); });
    d.add(mail, QStringLiteral("stats"), K::Read, [this](const QJsonObject &) { return stats(); });
}

bool MailModule::enabled() const
{
    return m_config.integrationEnabled(QStringLiteral("mail"));
}

QJsonValue MailModule::accounts() const
{
    QJsonArray list;
    if (!enabled())
        return list;
    for (const MailAccount &account : m_source.accounts())
        list.append(account.toReply());
    return list;
}

MailAccount MailModule::accountFor(const QJsonObject &params) const
{
    const Params p(params);
    const QString server = p.requiredText(QStringLiteral("server"));
    const QString username = p.requiredText(QStringLiteral("username"));
    // The listed account decides port, TLS and where its password is kept:
    // a request cannot send a stored password elsewhere or turn TLS off.
    const std::optional<MailAccount> account = m_source.find(server, username);
    if (!account)
        throw RequestError::notFound(QStringLiteral("Account not found: %1@%2").arg(username, server));
    return *account;
}

ImapConnection::Settings MailModule::settingsFor(const MailAccount &account) const
{
    ImapConnection::Settings settings;
    settings.host = account.server;
    settings.port = account.port;
    settings.useTls = account.useSSL;
    settings.allowCleartext = account.allowInsecure;
    settings.username = account.username;
    settings.connectTimeout = connectTimeout;
    settings.totalTimeout = commandTimeout;
    return settings;
}

void MailModule::openSession(ImapConnection &connection, const MailAccount &account) const
{
    ImapConnection::Settings settings = settingsFor(account);
    settings.password = m_source.password(account);
    const bool opened = connection.open(settings);
    settings.password.fill(QChar(0));
    if (!opened)
        throw RequestError(QStringLiteral("unavailable"), connection.error());
}

QJsonArray MailModule::mailboxesOf(const MailAccount &account)
{
    const QString key = QStringLiteral("mailboxes\n%1\n%2\n%3").arg(account.id()).arg(account.port).arg(account.useSSL);
    if (const std::optional<QJsonValue> cached = m_cache.get(key))
        return cached->toArray();
    const QJsonValue list = logged(QStringLiteral("imap_mailboxes"), account, [&] {
        return m_pool.run([&]() -> QJsonValue {
            ImapConnection connection;
            openSession(connection, account);
            return MailboxReader(connection).mailboxes();
        });
    });
    m_cache.put(key, list);
    return list.toArray();
}

QJsonValue MailModule::mailboxes(const QJsonObject &params)
{
    if (!enabled())
        return QJsonObject{{QStringLiteral("mailboxes"), QJsonArray()}, {disabledKey, true}};
    const MailAccount account = accountFor(params);
    return QJsonObject{{QStringLiteral("mailboxes"), mailboxesOf(account)}};
}

QJsonValue MailModule::unread(const QJsonObject &params)
{
    if (!enabled())
        return QJsonObject{{QStringLiteral("messages"), QJsonArray()}, {disabledKey, true}};
    const QString mailbox = Params(params).requiredText(QStringLiteral("mailbox"));
    MailboxReader::quoted(mailbox); // refuses names that cannot be sent
    const qint64 limit = wholeNumber(params, QStringLiteral("limit")).value_or(defaultLimit);
    if (limit < 1)
        throw RequestError::invalid(QStringLiteral("Invalid parameter: limit must be at least 1"));
    const MailAccount account = accountFor(params);

    const QString key = QStringLiteral("unread\n%1\n%2\n%3\n%4\n%5")
                            .arg(account.id()).arg(account.port).arg(account.useSSL).arg(mailbox).arg(limit);
    if (const std::optional<QJsonValue> cached = m_cache.get(key))
        return QJsonObject{{QStringLiteral("messages"), *cached}};
    const QJsonValue messages = logged(QStringLiteral("imap_unread"), account, [&] {
        return m_pool.run([&]() -> QJsonValue {
            ImapConnection connection;
            openSession(connection, account);
            return MailboxReader(connection).unread(mailbox, int(std::min<qint64>(limit, INT_MAX)), account.username);
        });
    });
    m_cache.put(key, messages);
    return QJsonObject{{QStringLiteral("messages"), messages}};
}

QJsonValue MailModule::stats()
{
    QJsonArray list;
    if (!enabled())
        return QJsonObject{{QStringLiteral("accounts"), list}, {disabledKey, true}};
    for (const MailAccount &account : m_source.accounts()) {
        QJsonArray boxes;
        try {
            boxes = mailboxesOf(account);
        } catch (const RequestError &) {
            continue; // logged; an account that cannot be read has no counts to show
        }
        qint64 inbox = 0;
        qint64 total = 0;
        for (const QJsonValue &box : boxes) {
            const QJsonObject o = box.toObject();
            const qint64 unseen = o.value(QStringLiteral("unread_count")).toInteger();
            total += unseen;
            if (o.value(QStringLiteral("name")).toString().compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0)
                inbox = unseen;
        }
        list.append(QJsonObject{{QStringLiteral("id"), account.id()},
                                {QStringLiteral("name"), account.displayName()},
                                {QStringLiteral("inbox_unread"), inbox},
                                {QStringLiteral("total_unread"), total}});
    }
    return QJsonObject{{QStringLiteral("accounts"), list}};
}
