/*
 * Reads contacts from the bridge, either blocking or in the background. The three public
 * asynchronous calls wrap their blocking counterparts in deliver, which runs the read on a worker
 * and hands the result back to the main thread. The blocking calls all end in fetch, which sends
 * two queries in order: the bridge's status, then the actual command. Failures travel as a status
 * inside ContactsFetch, so a completion has to look at that before using the list.
 */
#include "delegates/ContactsManager.h"

#include "data/BridgeClient.h"
#include "platform/Dispatch.h"
#include "platform/ReplyReader.h"

#include <QJsonArray>
#include <QPointer>

#include <limits>

namespace {

const QString ContactsModule = QStringLiteral("contacts");
// The bridge caps its lists unless told otherwise; the picker shows them all.
constexpr qint64 everyContact = std::numeric_limits<int>::max();

// The read runs after the caller has returned, so it must own what it uses; that is why the
// callers below capture the query and the id by value.
void deliver(QObject *context, const ContactsManager::Completion &completion, std::function<ContactsFetch()> read)
{
    // The guard is taken here, on the main thread: the context (a picker the
    // user may close while the bridge answers) is never touched from the
    // worker, and a completion for a freed context is dropped.
    QPointer<QObject> guard(context);
    runInBackground([guard, completion, read] {
        const ContactsFetch fetch = read();
        runOnMain(guard, [completion, fetch] {
            if (completion)
                completion(fetch);
        });
    });
}

} // namespace

ContactsFetch ContactsManager::fetch(const QString &cmd, const QJsonObject &params, bool single)
{
    ContactsFetch result;
    const auto status = BridgeClient::query(QStringLiteral("bridge"), QStringLiteral("status"));
    // No reply at all and a reply without success both count as failed. Only the second can carry
    // a reason, so error may be empty and whoever displays it needs a fallback text.
    if (!status || !ReplyReader::boolean(*status, QStringLiteral("success"))) {
        result.status = ContactsFetch::Status::failed;
        result.error = status ? ReplyReader::text(*status, QStringLiteral("error")) : QString();
        return result;
    }
    // Checked before the contacts module is queried, so a missing permission is reported without
    // sending the command.
    if (!ReplyReader::boolean(ReplyReader::object(*status, QStringLiteral("data")), QStringLiteral("contacts_access"))) {
        result.status = ContactsFetch::Status::noAccess;
        return result;
    }
    const auto reply = BridgeClient::query(ContactsModule, cmd, params);
    if (!reply || !ReplyReader::boolean(*reply, QStringLiteral("success"))) {
        const QString error = reply ? ReplyReader::text(*reply, QStringLiteral("error")) : QString();
        // The command can still be refused after the status allowed it. The refusal is recognised
        // by its exact wording; any other text is reported as failed.
        result.status = error == u"Contacts access denied" ? ContactsFetch::Status::noAccess
                                                            : ContactsFetch::Status::failed;
        result.error = error;
        return result;
    }
    const QJsonObject data = ReplyReader::object(*reply, QStringLiteral("data"));
    // For a single contact the data object is itself the record, while the other commands hold an
    // array under "contacts".
    if (single) {
        result.contacts.append(ContactData::fromBridge(data));
        return result;
    }
    for (const QJsonValue &record : ReplyReader::array(data, QStringLiteral("contacts")))
        result.contacts.append(ContactData::fromBridge(record.toObject()));
    return result;
}

ContactsFetch ContactsManager::fetchAll()
{
    return fetch(QStringLiteral("all"), QJsonObject{{QStringLiteral("limit"), everyContact}}, false);
}

ContactsFetch ContactsManager::fetchMatching(const QString &query)
{
    return fetch(QStringLiteral("search"),
                 QJsonObject{{QStringLiteral("query"), query}, {QStringLiteral("limit"), everyContact}}, false);
}

ContactsFetch ContactsManager::fetchOne(const QString &id)
{
    return fetch(QStringLiteral("get"), QJsonObject{{QStringLiteral("id"), id}}, true);
}

void ContactsManager::getAllContacts(QObject *context, Completion completion)
{
    deliver(context, completion, [] { return fetchAll(); });
}

void ContactsManager::searchContacts(const QString &query, QObject *context, Completion completion)
{
    deliver(context, completion, [query] { return fetchMatching(query); });
}

void ContactsManager::getContact(const QString &id, QObject *context, Completion completion)
{
    deliver(context, completion, [id] { return fetchOne(id); });
}
