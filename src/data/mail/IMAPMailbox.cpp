/*
 * Converts a mailbox and its counts between JSON and the record. Replies are read with 0 for an
 * unusable count, while the stored form is refused unless both counts are valid.
 */
#include "data/mail/IMAPMailbox.h"

#include "data/JsonNumbers.h"

#include <QHashFunctions>

std::optional<IMAPMailbox> IMAPMailbox::fromReply(const QJsonObject &row)
{
    const QJsonValue name = row.value(QLatin1String("name"));
    if (!name.isString())
        return std::nullopt;
    return IMAPMailbox{name.toString(),
                       JsonNumbers::unsigned32(row.value(QLatin1String("unread_count"))).value_or(0),
                       JsonNumbers::unsigned32(row.value(QLatin1String("total_count"))).value_or(0)};
}

QJsonObject IMAPMailbox::toJson() const
{
    // QJsonValue has no unsigned constructor; qint64 holds the full range, so 3000000000 is
    // written as it is, where an int would overflow.
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("unread_count"), qint64(unreadCount)},
                       {QStringLiteral("total_count"), qint64(totalCount)}};
}

std::optional<IMAPMailbox> IMAPMailbox::fromJson(const QJsonObject &object)
{
    const QJsonValue name = object.value(QLatin1String("name"));
    const auto unread = JsonNumbers::unsigned32(object.value(QLatin1String("unread_count")));
    const auto total = JsonNumbers::unsigned32(object.value(QLatin1String("total_count")));
    if (!name.isString() || !unread || !total)
        return std::nullopt;
    return IMAPMailbox{name.toString(), *unread, *total};
}

size_t qHash(const IMAPMailbox &mailbox, size_t seed)
{
    // The counts are hashed as operator== compares them, so a mailbox used as a key is no longer
    // found once a count changes.
    return qHashMulti(seed, mailbox.name, mailbox.unreadCount, mailbox.totalCount);
}
