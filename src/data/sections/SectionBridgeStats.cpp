/*
 * Turns two replies of halvorn-bridge into the mail accounts and open reminders to show. Both
 * parsers first pass the reply through dataArray(), which rejects it as a whole when its outer
 * form is wrong, and then leave out single elements that lack a needed field. So an empty optional
 * means no usable reply, while an empty list means that nothing was left to show.
 */
#include "data/sections/SectionBridgeStats.h"

#include "data/BridgeClient.h"
#include "platform/ReplyReader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

constexpr qsizetype reminderItemLimit = 10;

// The array `key` of a successful reply's data, when every element is an object.
std::optional<QJsonArray> dataArray(const QJsonObject &reply, const QString &key)
{
    // Only a JSON true passes; a missing key, the text "true" or the number 1 does not.
    const QJsonValue success = reply.value(QStringLiteral("success"));
    if (!success.isBool() || !success.toBool())
        return std::nullopt;
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue list = data.toObject().value(key);
    if (!list.isArray())
        return std::nullopt;
    const QJsonArray array = list.toArray();
    // One element of another type rejects the whole list, so the callers can use toObject()
    // unchecked.
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    return array;
}

bool looksLikeUuid(const QString &name)
{
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // 32 digits and four dashes make 36. The length test also keeps out a name with a line feed at
    // its end, which `$` alone would let through.
    return name.size() == 36 && uuid.match(name).hasMatch();
}

std::optional<QDateTime> isoDate(const QJsonObject &object, const QString &key)
{
    // A missing, empty or unreadable date gives nothing, and the reminder is still kept without
    // one.
    const auto text = ReplyReader::optionalText(object, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(*text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

std::optional<QList<MailAccount>> SectionBridgeStats::mailAccounts(const QJsonObject &reply)
{
    const auto accounts = dataArray(reply, QStringLiteral("accounts"));
    if (!accounts)
        return std::nullopt;
    QList<MailAccount> kept;
    for (const QJsonValue &element : *accounts) {
        const QJsonObject account = element.toObject();
        const auto id = ReplyReader::optionalText(account, QStringLiteral("id"));
        const auto name = ReplyReader::optionalText(account, QStringLiteral("name"));
        // An empty id is accepted, an empty name is not.
        if (!id || !name || name->isEmpty() || looksLikeUuid(*name))
            continue;
        kept.append(MailAccount{*id, *name, ReplyReader::integer(account, QStringLiteral("inbox_unread")),
                                ReplyReader::integer(account, QStringLiteral("total_unread"))});
    }
    return kept;
}

std::optional<ReminderStats> SectionBridgeStats::reminders(const QJsonObject &reply)
{
    const auto reminders = dataArray(reply, QStringLiteral("reminders"));
    if (!reminders)
        return std::nullopt;
    QList<ReminderItem> open;
    for (const QJsonValue &element : *reminders) {
        const QJsonObject reminder = element.toObject();
        const auto id = ReplyReader::optionalText(reminder, QStringLiteral("id"));
        const auto title = ReplyReader::optionalText(reminder, QStringLiteral("title"));
        const auto completed = ReplyReader::optionalBoolean(reminder, QStringLiteral("is_completed"));
        // A reminder that does not say whether it is completed is left out, not taken as open.
        if (!id || !title || !completed || *completed)
            continue;
        open.append(ReminderItem{*id, *title, ReplyReader::text(reminder, QStringLiteral("list")),
                                 isoDate(reminder, QStringLiteral("due_date")), false});
    }
    ReminderStats stats;
    // Counted before the cut: 14 open reminders give 14 here and 10 items.
    stats.incomplete = open.size();
    stats.items = open.mid(0, reminderItemLimit);
    return stats;
}

SectionBridgeStats::Fetched SectionBridgeStats::fetch()
{
    // The queries run one after the other, and a failed one leaves only its own field empty.
    Fetched fetched;
    if (const auto reply = BridgeClient::query(QStringLiteral("mail"), QStringLiteral("accounts")))
        fetched.accounts = mailAccounts(*reply);
    if (const auto reply = BridgeClient::query(QStringLiteral("reminders"), QStringLiteral("list")))
        fetched.reminders = reminders(*reply);
    return fetched;
}
