/*
 * Answers the contacts commands by loading the address book for each request and shaping its cards
 * into JSON replies. A request passes the access check first; then the command reads its
 * parameters, loads the cards, and ends with an error if the load reports a failure. People and
 * groups come from the same cards and are told apart by ContactRecord::isGroup. The list of
 * skipped files belongs to one request and is filled by its load.
 */
#include "bridge/ContactsProvider.h"

#include "bridge/AddressBook.h"
#include "bridge/BridgeConfig.h"
#include "bridge/ContactRecord.h"
#include "bridge/FolderAccess.h"
#include "bridge/NameMatcher.h"
#include "bridge/BridgeParams.h"

#include <QJsonArray>
#include <algorithm>

namespace {
const QString kContactsModule = QStringLiteral("contacts");

// The cards that are people, not groups.
QList<ContactRecord> people(const QList<VCard> &cards)
{
    QList<ContactRecord> result;
    // The loop must take a reference: each record points at its card, so the cards list has to
    // outlive the result and stay unchanged meanwhile.
    for (const VCard &card : cards) {
        ContactRecord record(card);
        if (!record.isGroup())
            result.append(record);
    }
    return result;
}
}

bool ContactsProvider::requestAccess(const QString &root)
{
    return FolderAccess::request(root);
}

BridgeResponse ContactsProvider::handle(const QString &cmd, const std::optional<QJsonObject> &params) const
{
    const BridgeConfig config = BridgeConfig::load();
    if (FolderAccess::status(config.contactsRoot) == FolderAccess::NotDetermined)
        requestAccess(config.contactsRoot);
    // The status is read again because the request may have changed it. This second reading
    // decides, not the return value of requestAccess.
    if (FolderAccess::status(config.contactsRoot) != FolderAccess::Authorized)
        return BridgeResponse::failure(kContactsModule, QStringLiteral("Contacts access denied"));

    const BridgeParams reader(params);
    // What a reply leaves out (unreadable or too large files) is said in it.
    QList<AddressBook::SkippedFile> skippedFiles;
    // Holds skippedFiles by reference, so it must be called after the load has filled the list.
    // The key is left out when nothing was skipped.
    auto withSkipped = [&](QJsonObject reply) {
        if (!skippedFiles.isEmpty()) {
            QJsonArray files;
            for (const AddressBook::SkippedFile &file : skippedFiles)
                files.append(QJsonObject{{QStringLiteral("file"), file.path}, {QStringLiteral("reason"), file.reason}});
            reply.insert(QStringLiteral("skipped_files"), files);
        }
        return reply;
    };
    if (cmd == QLatin1String("search")) {
        const auto query = reader.optionalText(QStringLiteral("query"));
        if (!query || query->isEmpty())
            return BridgeResponse::failure(kContactsModule, QStringLiteral("query parameter required"));
        const qint64 limit = reader.optionalInteger(QStringLiteral("limit")).value_or(10);
        // A limit of 0 is accepted and gives an empty list, since the loop below tests the limit
        // before it adds a record.
        if (limit < 0)
            return BridgeResponse::failure(kContactsModule, QStringLiteral("limit parameter must not be negative"));
        const QList<VCard> cards = AddressBook::load(config.contactsRoot, &skippedFiles);
        // A card not read for want of a descriptor: an error, never a reply without it.
        if (const QString failure = AddressBook::failureOf(skippedFiles); !failure.isEmpty())
            return BridgeResponse::failure(kContactsModule, failure);
        const NameMatcher matcher(*query);
        QJsonArray contacts;
        // Cards are taken in load order, so the limit keeps the first matches, with no ranking
        // between them.
        for (const ContactRecord &record : people(cards)) {
            if (contacts.size() >= limit)
                break;
            if (matcher.matches(record.searchableNames()))
                contacts.append(record.toJson(false));
        }
        return BridgeResponse::ok(kContactsModule, withSkipped(QJsonObject{{QStringLiteral("contacts"), contacts},
                                                                  {QStringLiteral("count"), contacts.size()},
                                                                  {QStringLiteral("query"), *query}}));
    }
    if (cmd == QLatin1String("get")) {
        const auto id = reader.optionalText(QStringLiteral("id"));
        if (!id)
            return BridgeResponse::failure(kContactsModule, QStringLiteral("id parameter required"));
        const QList<VCard> cards = AddressBook::load(config.contactsRoot, &skippedFiles);
        // A load failure is answered as such before the lookup, not as a contact that was not
        // found.
        if (const QString failure = AddressBook::failureOf(skippedFiles); !failure.isEmpty())
            return BridgeResponse::failure(kContactsModule, failure);
        // Groups are filtered out, so a group's id ends in "Contact not found". If two people
        // share an id, the first one loaded is returned.
        for (const ContactRecord &record : people(cards))
            if (record.id() == *id)
                return BridgeResponse::ok(kContactsModule, record.toJson(true));
        return BridgeResponse::failure(kContactsModule, QStringLiteral("Contact not found: ") + *id);
    }
    if (cmd == QLatin1String("groups")) {
        const QList<VCard> cards = AddressBook::load(config.contactsRoot, &skippedFiles);
        if (const QString failure = AddressBook::failureOf(skippedFiles); !failure.isEmpty())
            return BridgeResponse::failure(kContactsModule, failure);
        QJsonArray groups;
        for (const VCard &card : cards) {
            const ContactRecord record(card);
            if (record.isGroup())
                groups.append(QJsonObject{{QStringLiteral("id"), record.id()},
                                          {QStringLiteral("name"), record.groupName()}});
        }
        return BridgeResponse::ok(kContactsModule, withSkipped(QJsonObject{{QStringLiteral("groups"), groups},
                                                                  {QStringLiteral("count"), groups.size()}}));
    }
    if (cmd == QLatin1String("all") || cmd == QLatin1String("recent")) {
        // The two commands share the sort and the loop below and differ just in the default limit,
        // 100 for all and 20 for recent.
        const qint64 limit = reader.optionalInteger(QStringLiteral("limit")).value_or(cmd == QLatin1String("all") ? 100 : 20);
        const QList<VCard> cards = AddressBook::load(config.contactsRoot, &skippedFiles);
        if (const QString failure = AddressBook::failureOf(skippedFiles); !failure.isEmpty())
            return BridgeResponse::failure(kContactsModule, failure);
        QList<ContactRecord> sorted = people(cards);
        // Orders by given name, then family name, by the rules of the user's locale: "Ann Lee"
        // comes before "Ann Smith", and both before "Bob Adams". The stable sort keeps cards with
        // equal names in load order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const ContactRecord &a, const ContactRecord &b) {
            const int byGiven = a.givenName().localeAwareCompare(b.givenName());
            if (byGiven != 0)
                return byGiven < 0;
            return a.familyName().localeAwareCompare(b.familyName()) < 0;
        });
        // The limit is checked after each record, so a limit of 0 still gives one.
        QJsonArray contacts;
        for (const ContactRecord &record : sorted) {
            contacts.append(record.toJson(false));
            if (contacts.size() >= limit)
                break;
        }
        return BridgeResponse::ok(kContactsModule, withSkipped(QJsonObject{{QStringLiteral("contacts"), contacts},
                                                                  {QStringLiteral("count"), contacts.size()}}));
    }
    // The access check has already run by now, so an unknown command on a denied root answers the
    // access error instead of this one.
    return BridgeResponse::failure(kContactsModule, QStringLiteral("Unknown command: ") + cmd);
}
