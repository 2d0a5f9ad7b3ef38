/*
 * Lists mail accounts by combining the bridge's answer with the local accounts file, and fetches
 * passwords from the bridge alone. The file is read on each listing, because it supplies the
 * accounts when the bridge fails and the allow_insecure flag when it answers. Accounts from the
 * two sources are matched by id(), that is server and user name. Nothing is cached here, so each
 * listing or lookup costs a file read and a bridge request.
 */
#include "halvornd/mail/MailAccountSource.h"

#include "platform/RegularFile.h"

#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/RequestError.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>

namespace {
const QString mailAccountsComponent = QStringLiteral("mail");
const QString module = QStringLiteral("imap_accounts");
}

MailAccountSource::MailAccountSource(BridgeLink bridge, QString accountsFile)
    : m_bridge(std::move(bridge)), m_accountsFile(std::move(accountsFile))
{
}

QString MailAccountSource::defaultAccountsFile()
{
    return QDir::homePath() + QStringLiteral("/.config/halvorn/imap-accounts.json");
}

QList<MailAccount> MailAccountSource::fileAccounts() const
{
    QFile file(m_accountsFile);
    QString why;
    // The errno test must directly follow the failed open, as another call in between could
    // overwrite the value.
    if (!RegularFile::open(file, &why)) {
        // For want of a descriptor the accounts are not known now: an
        // error, never an answer without them.
        if (errno == EMFILE || errno == ENFILE)
            throw RequestError(QStringLiteral("unavailable"), QStringLiteral("Cannot read %1 now: %2; try again").arg(m_accountsFile, why));
        // Other failures, such as a file that does not exist, count as having no accounts in the
        // file.
        return {};
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        DaemonLog::warn(mailAccountsComponent, QStringLiteral("cannot read %1: not a JSON array").arg(m_accountsFile));
        return {};
    }
    QList<MailAccount> accounts;
    const QJsonArray entries = document.array();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QString why;
        const std::optional<MailAccount> account = MailAccount::fromFile(entries.at(i), &why);
        if (!account) {
            // Like the bridge: one bad entry discards the whole file.
            DaemonLog::warn(mailAccountsComponent, QStringLiteral("cannot read %1: entry %2: %3").arg(m_accountsFile).arg(i).arg(why));
            return {};
        }
        accounts.append(*account);
    }
    return accounts;
}

QList<MailAccount> MailAccountSource::accounts() const
{
    // Read before the bridge is asked, so running out of descriptors throws even if the bridge
    // could have answered.
    const QList<MailAccount> inFile = fileAccounts();
    const BridgeLink::Reply reply = m_bridge.request(module, QStringLiteral("list"));
    // A bridge that is reachable but reports failure is treated like one that is not running: the
    // file's accounts are used.
    if (!reply.reachable || !reply.success) {
        DaemonLog::debug(mailAccountsComponent, QStringLiteral("accounts from %1 (%2)").arg(m_accountsFile, reply.error));
        QList<MailAccount> unique;
        for (const MailAccount &account : inFile) {
            // The file may list an account twice; the first entry with an id is kept and later
            // ones are dropped.
            const bool seen = std::any_of(unique.cbegin(), unique.cend(),
                                          [&account](const MailAccount &a) { return a.id() == account.id(); });
            if (!seen)
                unique.append(account);
        }
        return unique;
    }
    // A successful reply without an "accounts" array gives an empty list; it does not fall back to
    // the file.
    QList<MailAccount> accounts;
    for (const QJsonValue &value : reply.data.toObject().value(QStringLiteral("accounts")).toArray()) {
        std::optional<MailAccount> account = MailAccount::fromBridge(value.toObject());
        // One unusable account from the bridge is skipped alone, unlike a bad file entry, which
        // discards them all.
        if (!account)
            continue;
        // The first file entry with the same id decides, as in the fallback above. An account the
        // file does not hold keeps allowInsecure false.
        for (const MailAccount &entry : inFile) {
            if (entry.id() == account->id()) {
                account->allowInsecure = entry.allowInsecure;
                break;
            }
        }
        accounts.append(*account);
    }
    return accounts;
}

std::optional<MailAccount> MailAccountSource::find(const QString &server, const QString &username) const
{
    for (const MailAccount &account : accounts()) {
        // Both parts must match exactly, including case.
        if (account.server == server && account.username == username)
            return account;
    }
    return std::nullopt;
}

QString MailAccountSource::password(const MailAccount &account) const
{
    QJsonObject params{{QStringLiteral("server"), account.server}, {QStringLiteral("username"), account.username}};
    // Sent only when set, so the bridge can tell an account without a separate keychain server
    // from one that has it.
    if (!account.keychainServer.isEmpty())
        params.insert(QStringLiteral("keychain_server"), account.keychainServer);
    const BridgeLink::Reply reply = m_bridge.request(module, QStringLiteral("get_password"), params);
    // Logs the account id and the outcome, but not the password.
    DaemonLog::debug(mailAccountsComponent, QStringLiteral("bridge imap_accounts/get_password for %1: %2")
                                    .arg(account.id(), reply.success ? QStringLiteral("found") : reply.error));
    // Tested before the reply's contents, so that an absent bridge is reported as such and not as
    // a missing password.
    if (!reply.reachable)
        throw RequestError(QStringLiteral("unavailable"), QStringLiteral("halvorn-bridge not reachable"));
    const QJsonValue password = reply.data.toObject().value(QStringLiteral("password"));
    // A success whose password is not text is also an error. The bridge's own message is
    // preferred; without one, the text names the server the password was looked up under, which is
    // keychainServer when set.
    if (!reply.success || !password.isString())
        throw RequestError(QStringLiteral("unavailable"),
                           reply.error.isEmpty() ? QStringLiteral("Password not found for %1@%2")
                                                       .arg(account.username, account.keychainServer.isEmpty()
                                                                                  ? account.server
                                                                                  : account.keychainServer)
                                                 : reply.error);
    return password.toString();
}
