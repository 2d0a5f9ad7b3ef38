#pragma once

#include "delegates/ContactsFetch.h"

#include <QObject>
#include <QString>

#include <functional>

// Reads the user's address book through halvorn-bridge's contacts module.
// It first asks the bridge whether the address book can be read, and never
// asks for access (which would create the folder): without access the
// result says noAccess. Each call runs in the background; its completion
// runs on the main thread, and not at all when `context` is gone.
class ContactsManager
{
public:
    using Completion = std::function<void(const ContactsFetch &fetch)>;

    static void getAllContacts(QObject *context, Completion completion);
    // Contacts whose names match the query (given, middle, family, nickname
    // or organization), in address-book order.
    static void searchContacts(const QString &query, QObject *context, Completion completion);
    // One contact with every field the address book holds; its list holds
    // that one contact.
    static void getContact(const QString &id, QObject *context, Completion completion);

    // The same reads, blocking the calling thread.
    static ContactsFetch fetchAll();
    static ContactsFetch fetchMatching(const QString &query);
    static ContactsFetch fetchOne(const QString &id);

private:
    static ContactsFetch fetch(const QString &cmd, const QJsonObject &params, bool single);
};
