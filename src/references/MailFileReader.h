#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The headers of a saved e-mail message (an .eml file), read with GMime:
// the decoded subject, the Message-ID and the sender.
struct MailHeaders {
    QString subject;
    QString messageId;
    // The From header as decoded text ("Ann Smith <ann@example.org>") and
    // the first sender's address alone ("ann@example.org"; empty when the
    // header names no mailbox).
    QString sender;
    QString senderAddress;
};

class MailFileReader
{
public:
    // Only the start of a file is read: the headers come first.
    static constexpr qint64 maxHeaderBytes = 1024 * 1024;

    // Nothing when the bytes are not a mail message.
    static std::optional<MailHeaders> read(const QByteArray &message);
    static std::optional<MailHeaders> readFile(const QString &path);
};
