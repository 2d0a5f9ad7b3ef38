/*
 * Builds message records from daemon replies and converts them to and from their stored JSON form.
 * A reply needs only a valid uid and a text subject; the other fields fall back to defaults or to
 * what the request asked for. The stored form must hold each field that toJson() always writes,
 * with its type, and only the message id may be absent.
 */
#include "data/mail/IMAPMessage.h"

#include "data/JsonNumbers.h"
#include "platform/ReplyReader.h"

namespace {

QString textOr(const QJsonObject &row, const char *key, const QString &fallback)
{
    // The fallback stands in for a missing value or one of another type; an empty text is kept as
    // given.
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

} // namespace

QString IMAPMessage::id() const
{
    // An IMAP uid is unique only within its mailbox, so the account and mailbox are needed to tell
    // messages apart. With account "a", mailbox "b" and uid 7 the id is "a:b:7".
    return account + QLatin1Char(':') + mailbox + QLatin1Char(':') + QString::number(uid);
}

std::optional<IMAPMessage> IMAPMessage::fromReply(const QJsonObject &row, const QString &requestedMailbox,
                                                  const QString &accountUsername)
{
    const auto uid = JsonNumbers::unsigned32(row.value(QLatin1String("uid")));
    const QJsonValue subject = row.value(QLatin1String("subject"));
    // An empty subject is accepted; a missing one drops the row.
    if (!uid || !subject.isString())
        return std::nullopt;
    IMAPMessage message;
    message.uid = *uid;
    message.subject = subject.toString();
    message.from = textOr(row, "from", QString());
    message.fromEmail = textOr(row, "from_email", QString());
    message.date = ReplyReader::wholeNumber(row.value(QLatin1String("date"))).value_or(0);
    // The row's own mailbox and account win; the requested ones fill in when the reply leaves them
    // out, so the id is still complete.
    message.mailbox = textOr(row, "mailbox", requestedMailbox);
    message.account = textOr(row, "account", accountUsername);
    const QJsonValue messageId = row.value(QLatin1String("message_id"));
    if (messageId.isString())
        message.messageID = messageId.toString();
    return message;
}

QJsonObject IMAPMessage::toJson() const
{
    // The uid is widened to qint64 because QJsonValue takes no unsigned type.
    QJsonObject object{{QStringLiteral("uid"), qint64(uid)},
                       {QStringLiteral("subject"), subject},
                       {QStringLiteral("from"), from},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("mailbox"), mailbox},
                       {QStringLiteral("account"), account},
                       {QStringLiteral("from_email"), fromEmail}};
    if (messageID)
        object.insert(QStringLiteral("message_id"), *messageID);
    return object;
}

std::optional<IMAPMessage> IMAPMessage::fromJson(const QJsonObject &object)
{
    const auto uid = JsonNumbers::unsigned32(object.value(QLatin1String("uid")));
    const auto date = ReplyReader::wholeNumber(object.value(QLatin1String("date")));
    if (!uid || !date)
        return std::nullopt;
    IMAPMessage message;
    message.uid = *uid;
    message.date = *date;
    // Pairs each key with the address of its field in message, so one loop checks and fills all
    // five. A new text field that must be present belongs here and in toJson().
    const std::pair<const char *, QString *> texts[] = {{"subject", &message.subject},
                                                        {"from", &message.from},
                                                        {"from_email", &message.fromEmail},
                                                        {"mailbox", &message.mailbox},
                                                        {"account", &message.account}};
    for (const auto &[key, field] : texts) {
        const QJsonValue value = object.value(QLatin1String(key));
        // Fields already filled do not matter on this exit, as the partial message is discarded.
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    // Three cases: text is kept, missing or null leaves the id unset, and any other type refuses
    // the whole record. fromReply() instead ignores a message id of the wrong type.
    const QJsonValue messageId = object.value(QLatin1String("message_id"));
    if (messageId.isString())
        message.messageID = messageId.toString();
    else if (!messageId.isUndefined() && !messageId.isNull())
        return std::nullopt;
    return message;
}
