/*
 * Asks HalvornClient for mail data and turns the JSON replies into accounts, mailboxes and
 * messages. A missing reply or a wrong outer shape prints one line and ends the request, while a
 * single row that its type's fromReply rejects is dropped without a word. The folder and count
 * functions send nothing themselves: they walk getAccounts and getMailboxes, so they cost one
 * request for the accounts and one more for each account they open. Nothing is cached between
 * calls.
 */
#include "data/mail/IMAPService.h"

#include "data/HalvornClient.h"
#include "data/ReplyShapes.h"

#include <QDebug>
#include <QJsonArray>

namespace {

void print(const QString &line)
{
    qInfo().noquote() << line;
}

// The name of a reply value's kind, for the parse failure line.
QString kindName(const QJsonValue &value)
{
    // The switch has no default; Undefined leaves it by break and shares the return below with a
    // value outside the enum.
    switch (value.type()) {
    case QJsonValue::Object: return QStringLiteral("Dictionary");
    case QJsonValue::Array: return QStringLiteral("Array");
    case QJsonValue::String: return QStringLiteral("String");
    case QJsonValue::Double: return QStringLiteral("Number");
    case QJsonValue::Bool: return QStringLiteral("Bool");
    case QJsonValue::Null: return QStringLiteral("Null");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("Undefined");
}

// The array of objects under `member` of an object reply.
std::optional<QJsonArray> listMember(const QJsonValue &data, const char *member)
{
    if (!data.isObject())
        return std::nullopt;
    // A missing member reads as Undefined here, so it passes through the same shape check as a
    // member of the wrong type.
    const QJsonValue list = data.toObject().value(QLatin1String(member));
    if (!ReplyShapes::isListOfObjects(list))
        return std::nullopt;
    return list.toArray();
}

} // namespace

QJsonObject IMAPService::accountParams(const IMAPAccount &account)
{
    QJsonObject params{{QStringLiteral("server"), account.server},
                       {QStringLiteral("username"), account.username},
                       {QStringLiteral("port"), account.port},
                       {QStringLiteral("use_ssl"), account.useSSL}};
    // Without a keychain server the key is left out of the request altogether, not sent as null or
    // as empty text.
    if (account.keychainServer)
        params.insert(QStringLiteral("keychain_server"), *account.keychainServer);
    return params;
}

std::optional<QList<IMAPAccount>> IMAPService::fetchAccounts()
{
    const auto data = HalvornClient::query(QStringLiteral("mail"), QStringLiteral("imap_accounts"));
    if (!data) {
        print(QStringLiteral("IMAPService: Failed to get accounts - no response"));
        return std::nullopt;
    }
    // This reply is the bare array; the mailbox and unread replies wrap theirs in an object, hence
    // listMember there.
    if (!ReplyShapes::isListOfObjects(*data)) {
        print(QStringLiteral("IMAPService: Failed to parse accounts - expected array, got ") + kindName(*data));
        return std::nullopt;
    }
    QList<IMAPAccount> accounts;
    for (const QJsonValue &row : data->toArray()) {
        // A rejected row only shortens the list. A reply whose rows are all rejected therefore
        // gives an empty list, not the nothing that stands for a failed request.
        if (const auto account = IMAPAccount::fromReply(row.toObject()))
            accounts.append(*account);
    }
    return accounts;
}

QList<IMAPAccount> IMAPService::getAccounts()
{
    return fetchAccounts().value_or(QList<IMAPAccount>{});
}

std::optional<QList<IMAPMailbox>> IMAPService::fetchMailboxes(const IMAPAccount &account)
{
    const auto data = HalvornClient::query(QStringLiteral("mail"), QStringLiteral("imap_mailboxes"),
                                           accountParams(account));
    if (!data) {
        print(QStringLiteral("IMAPService: Failed to get mailboxes - no response"));
        return std::nullopt;
    }
    const auto rows = listMember(*data, "mailboxes");
    if (!rows) {
        print(QStringLiteral("IMAPService: Failed to parse mailboxes for ") + account.username);
        return std::nullopt;
    }
    QList<IMAPMailbox> mailboxes;
    for (const QJsonValue &row : *rows) {
        if (const auto mailbox = IMAPMailbox::fromReply(row.toObject()))
            mailboxes.append(*mailbox);
    }
    return mailboxes;
}

QList<IMAPMailbox> IMAPService::getMailboxes(const IMAPAccount &account)
{
    return fetchMailboxes(account).value_or(QList<IMAPMailbox>{});
}

// The limit is only passed on in the request; the reply is not cut to it here. The mailbox and the
// user name go to fromReply as well, to fill rows that lack them.
QList<IMAPMessage> IMAPService::getUnread(const IMAPAccount &account, const QString &mailbox, qint64 limit)
{
    QJsonObject params = accountParams(account);
    params.insert(QStringLiteral("mailbox"), mailbox);
    params.insert(QStringLiteral("limit"), limit);
    const auto data = HalvornClient::query(QStringLiteral("mail"), QStringLiteral("imap_unread"), params);
    if (!data) {
        print(QStringLiteral("IMAPService: Failed to get unread - no response"));
        return {};
    }
    const auto rows = listMember(*data, "messages");
    if (!rows) {
        print(QStringLiteral("IMAPService: Failed to parse unread for %1:%2").arg(account.username, mailbox));
        return {};
    }
    QList<IMAPMessage> messages;
    for (const QJsonValue &row : *rows) {
        if (const auto message = IMAPMessage::fromReply(row.toObject(), mailbox, account.username))
            messages.append(*message);
    }
    return messages;
}

QList<IMAPLinkedFolder> IMAPService::getAllLinkedFolders()
{
    QList<IMAPLinkedFolder> folders;
    for (const IMAPAccount &account : getAccounts()) {
        for (const IMAPMailbox &mailbox : getMailboxes(account))
            folders.append(IMAPLinkedFolder{account, mailbox});
    }
    return folders;
}

std::optional<IMAPLinkedFolder> IMAPService::getLinkedFolder(const QString &folderId)
{
    // The id is parsed before any request, so a malformed one costs no exchange.
    const auto parts = IMAPLinkedFolder::parseId(folderId);
    if (!parts)
        return std::nullopt;
    for (const IMAPAccount &account : getAccounts()) {
        if (account.server != parts->server || account.username != parts->username)
            continue;
        for (const IMAPMailbox &mailbox : getMailboxes(account)) {
            if (mailbox.name == parts->mailbox)
                return IMAPLinkedFolder{account, mailbox};
        }
        // The first account with this server and user name decides; later accounts are not asked,
        // which keeps a lookup to two requests at most.
        return std::nullopt;
    }
    return std::nullopt;
}

// Every call fetches the accounts and the mailboxes anew. To show many folders,
// getAllLinkedFolders gives the same counts with a single accounts request.
qint64 IMAPService::getUnreadCount(const QString &folderId)
{
    const auto folder = getLinkedFolder(folderId);
    return folder ? qint64(folder->mailbox.unreadCount) : 0;
}

// Mailboxes with 3, 0 and 4 unread give their account 7. An account whose mailboxes cannot be read
// stays in the list with 0, whereas getAllLinkedFolders leaves it out.
QList<QPair<IMAPAccount, qint64>> IMAPService::getAccountsWithUnread()
{
    QList<QPair<IMAPAccount, qint64>> result;
    for (const IMAPAccount &account : getAccounts()) {
        qint64 unread = 0;
        for (const IMAPMailbox &mailbox : getMailboxes(account))
            unread += mailbox.unreadCount;
        result.append({account, unread});
    }
    return result;
}
