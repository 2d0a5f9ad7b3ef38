#pragma once

#include <QString>

#include <optional>

// What the home page reads of one inbox source of the user.
struct HomeInboxSource {
    enum class Type { GtdInbox, Reminders, Email, Slack, Teams };

    QString id;
    Type type = Type::GtdInbox;
    QString name;
    QString icon;
    std::optional<QString> listName;
    std::optional<QString> imapServer;
    std::optional<qint64> imapPort;
    std::optional<QString> imapUsername;
    std::optional<QString> imapMailbox;
    std::optional<bool> imapUseSSL;
    std::optional<QString> imapKeychainServer;

    bool operator==(const HomeInboxSource &) const = default;

    // The GTD inbox, which every user has.
    static HomeInboxSource gtdInbox();
};
