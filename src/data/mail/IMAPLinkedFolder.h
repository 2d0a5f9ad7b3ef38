#pragma once

#include "data/mail/IMAPAccount.h"
#include "data/mail/IMAPMailbox.h"

#include <QString>

#include <optional>

// One mailbox of one account, as projects, delegates and inbox sources link
// it. Equal only when every field of both account and mailbox is equal,
// counts included; the id ignores the counts.
struct IMAPLinkedFolder {
    IMAPAccount account;
    IMAPMailbox mailbox;

    struct Parts {
        QString server;
        QString username;
        QString mailbox;
        bool operator==(const Parts &other) const = default;
    };

    // server ":" username ":" mailbox: the folder id stored in project
    // settings and in halvornd's delegates.
    QString id() const;

    // Splits an id at its first two colons, empty pieces skipped, so a
    // mailbox name may hold colons; anything but three pieces gives nothing.
    static std::optional<Parts> parseId(const QString &id);

    bool operator==(const IMAPLinkedFolder &other) const = default;
};

size_t qHash(const IMAPLinkedFolder &folder, size_t seed = 0);
