#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One place where unprocessed input collects: the GTD inbox file, a
// Reminders list or an IMAP mailbox (Slack and Teams sources are read from
// the file but never created). Two sources are equal when every field is.
struct InboxSource
{
    enum class SourceType { gtdInbox, reminders, email, slack, teams };

    QString id;
    SourceType type = SourceType::gtdInbox;
    QString name;
    QString subtitle;
    bool enabled = false;
    QString icon;
    QString colorHex;
    qint64 sortOrder = 0;
    std::optional<QString> accountName;
    std::optional<QString> listName;
    std::optional<QString> imapServer;
    std::optional<qint64> imapPort;
    std::optional<QString> imapUsername;
    std::optional<QString> imapMailbox;
    std::optional<bool> imapUseSSL;
    std::optional<QString> imapKeychainServer;

    // "gtd", "reminders", "email", "slack", "teams".
    static QString typeName(SourceType type);
    static std::optional<SourceType> typeFromName(const QString &name);

    // The file's object form: the field names as keys, absent optionals left out.
    QJsonObject toJson() const;
    // Nothing when a required key is missing, any value has the wrong JSON
    // type or the type is unknown (`error` says which).
    static std::optional<InboxSource> fromJson(const QJsonObject &object, QString *error = nullptr);

    // The whole file: a compact JSON array in list order.
    static QByteArray encodeList(const QList<InboxSource> &sources);
    // Nothing when the bytes are not such an array or any entry fails.
    static std::optional<QList<InboxSource>> decodeList(const QByteArray &bytes, QString *error = nullptr);

    bool operator==(const InboxSource &other) const = default;
};
