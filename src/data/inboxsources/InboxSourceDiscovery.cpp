/*
 * Asks halvorn-bridge and halvornd what can serve as an inbox source, and fits the answer into the
 * list the user already has. discover() does the blocking requests and records in its Result which
 * parts answered; merge() does no requests and works from that Result alone. The answered flags
 * decide whether a source that was not found is dropped or kept, so they must be set only after a
 * real answer.
 */
#include "data/inboxsources/InboxSourceDiscovery.h"

#include "data/BridgeClient.h"
#include "data/HalvornClient.h"
#include "data/inboxsources/InboxSourceFactories.h"
#include "data/mail/IMAPService.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// Must be built the same way as the keys discover() puts into accountsFailed, server then ":" then
// username, or a failed account would not be recognised and its sources would be dropped.
QString accountKeyOf(const InboxSource &source)
{
    return source.imapServer.value_or(QString()) + QLatin1Char(':') + source.imapUsername.value_or(QString());
}

// True when the source belongs to a part of the discovery that failed.
bool notAskedFor(const InboxSource &source, const InboxSourceDiscovery::Result &found)
{
    switch (source.type) {
    case InboxSource::SourceType::reminders:
        return !found.remindersAnswered;
    case InboxSource::SourceType::email:
        // With Mail off discover() returns before asking, so accountsAnswered stays false and the
        // e-mail sources are kept by this same test.
        return !found.accountsAnswered || found.accountsFailed.contains(accountKeyOf(source));
    case InboxSource::SourceType::slack:
    case InboxSource::SourceType::teams:
        return true; // never discovered here, so never dropped by a discovery
    case InboxSource::SourceType::gtdInbox:
        return false;
    }
    return false;
}

// A Reminders source whose flag is halvornd's list setting.
bool followsHalvornd(const InboxSource &source, const InboxSourceDiscovery::Result &found)
{
    return source.type == InboxSource::SourceType::reminders && source.listName && found.enabledLists;
}

} // namespace

InboxSourceDiscovery::Result InboxSourceDiscovery::discover()
{
    Result result;
    result.sources << InboxSourceFactories::gtdInbox();

    if (const auto reply = BridgeClient::query(QStringLiteral("reminders"), QStringLiteral("lists"))) {
        const QJsonValue lists = reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("lists"));
        // Only an array counts as an answer; an empty one does too, and then merge() drops the
        // Reminders sources.
        if (lists.isArray()) {
            result.remindersAnswered = true;
            for (const QJsonValue &entry : lists.toArray()) {
                const QJsonValue title = entry.toObject().value(QStringLiteral("title"));
                if (title.isString())
                    result.sources << InboxSourceFactories::reminders(title.toString());
            }
        }
    }

    const auto integrations = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"),
                                                   QJsonObject{{QStringLiteral("section"), QStringLiteral("integrations")}});
    if (integrations && integrations->isObject()) {
        QStringList lists;
        for (const QJsonValue &name : integrations->toObject()
                                          .value(QStringLiteral("reminders"))
                                          .toObject()
                                          .value(QStringLiteral("enabled_lists"))
                                          .toArray())
            lists << name.toString();
        // Set for any object answer: without an enabled_lists array it holds an empty list, which
        // is not the same to merge() as no answer.
        result.enabledLists = lists;
        const QJsonValue mail = integrations->toObject().value(QStringLiteral("mail")).toObject().value(QStringLiteral("enabled"));
        // Anything but a boolean leaves mailEnabled unset. mailOff() is then false and the
        // accounts are asked for.
        if (mail.isBool())
            result.mailEnabled = mail.toBool();
    }

    // With Mail off halvornd lists no accounts: asking would drop every
    // e-mail source with its choice and its place.
    if (result.mailOff())
        return result;
    if (const auto accounts = IMAPService::fetchAccounts()) {
        result.accountsAnswered = true;
        for (const IMAPAccount &account : *accounts) {
            const auto mailboxes = IMAPService::fetchMailboxes(account);
            if (!mailboxes) {
                // One unreadable account does not stop the others. Its key makes merge() keep the
                // sources it already had.
                result.accountsFailed.insert(account.server + QLatin1Char(':') + account.username);
                continue;
            }
            for (const IMAPMailbox &mailbox : *mailboxes)
                result.sources << InboxSourceFactories::imap(account, mailbox);
        }
    }
    return result;
}

QList<InboxSource> InboxSourceDiscovery::merge(const QList<InboxSource> &current, const Result &found)
{
    QHash<QString, InboxSource> discovered;
    for (const InboxSource &source : found.sources)
        if (!discovered.contains(source.id))
            discovered.insert(source.id, source);

    QList<InboxSource> merged;
    QSet<QString> placed;
    // Starts at -1 so that with an empty current list the first new source gets sort order 0.
    qint64 highestOrder = -1;
    for (const InboxSource &source : current) {
        if (notAskedFor(source, found)) {
            merged << source;
        } else if (const auto it = discovered.constFind(source.id); it != discovered.constEnd() && !placed.contains(source.id)) {
            // Names, subtitle, icon and connection data come from the discovery, so changes there
            // reach a known source; only the flag and the sort order carry over.
            InboxSource fresh = *it;
            fresh.enabled = followsHalvornd(fresh, found) ? found.enabledLists->contains(*fresh.listName) : source.enabled;
            fresh.sortOrder = source.sortOrder;
            merged << fresh;
        } else {
            // Not found although its part answered, or a repeated id: the source is left out and
            // its sort order does not count towards the highest.
            continue;
        }
        placed.insert(source.id);
        highestOrder = std::max(highestOrder, source.sortOrder);
    }
    for (const InboxSource &source : found.sources) {
        if (placed.contains(source.id))
            continue;
        InboxSource fresh = source;
        if (followsHalvornd(fresh, found))
            fresh.enabled = found.enabledLists->contains(*fresh.listName);
        // With kept sources at 0 and 5, the first new one gets 6 and the next 7.
        fresh.sortOrder = ++highestOrder;
        merged << fresh;
        placed.insert(source.id);
    }
    return merged;
}
