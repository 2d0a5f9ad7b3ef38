#include "halvornd/mail/MailboxReader.h"

#include "halvornd/mail/MailHeaderDecoder.h"
#include "halvornd/mail/ModifiedUtf7.h"
#include "halvornd/server/RequestError.h"

#include <QJsonObject>

#include <algorithm>

namespace {
RequestError unavailable(const QString &message)
{
    return RequestError(QStringLiteral("unavailable"), message);
}
}

MailboxReader::MailboxReader(ImapConnection &connection)
    : m_connection(connection)
{
}

QByteArray MailboxReader::quoted(const QString &mailbox)
{
    if (mailbox.isEmpty() || mailbox.contains(QLatin1Char('\r')) || mailbox.contains(QLatin1Char('\n'))
        || mailbox.contains(QChar(0)))
        throw RequestError::invalid(QStringLiteral("Invalid mailbox name"));
    QByteArray wire = ModifiedUtf7::encode(mailbox);
    wire.replace('\\', "\\\\");
    wire.replace('"', "\\\"");
    return '"' + wire + '"';
}

void MailboxReader::fail(const ImapConnection::Result &result, const QString &what) const
{
    if (result.status.isEmpty())
        throw unavailable(m_connection.error());
    throw unavailable(QStringLiteral("%1: %2 %3").arg(what, QString::fromUtf8(result.status),
                                                        QString::fromUtf8(result.statusText)));
}

QJsonArray MailboxReader::mailboxes()
{
    const ImapConnection::Result list = m_connection.command(R"(LIST "" "*")");
    if (!list.ok)
        fail(list, QStringLiteral("Cannot list mailboxes"));
    QStringList names;
    for (const ImapResponse &response : list.untagged) {
        const auto &v = response.values();
        if (v.size() < 5 || !v.at(1).is("LIST") || !v.at(2).isList() || !v.at(4).isText())
            continue;
        const bool selectable = std::none_of(v.at(2).items.cbegin(), v.at(2).items.cend(), [](const auto &flag) {
            return flag.is("\\Noselect") || flag.is("\\NonExistent");
        });
        if (selectable)
            names.append(ModifiedUtf7::decode(v.at(4).text));
    }
    QJsonArray out;
    for (const QString &name : names) {
        const ImapConnection::Result status = m_connection.command("STATUS " + quoted(name) + " (MESSAGES UNSEEN)");
        if (!status.ok) {
            if (status.status.isEmpty())
                fail(status, QString());
            continue; // the server would not count this one: leave it out
        }
        qint64 total = 0;
        qint64 unseen = 0;
        for (const ImapResponse &response : status.untagged) {
            const auto &v = response.values();
            if (v.size() < 4 || !v.at(1).is("STATUS") || !v.at(3).isList())
                continue;
            const auto &items = v.at(3).items;
            for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
                if (items.at(i).is("MESSAGES"))
                    total = std::max<qint64>(0, items.at(i + 1).number());
                else if (items.at(i).is("UNSEEN"))
                    unseen = std::max<qint64>(0, items.at(i + 1).number());
            }
        }
        out.append(QJsonObject{{QStringLiteral("name"), name},
                               {QStringLiteral("unread_count"), unseen},
                               {QStringLiteral("total_count"), total}});
    }
    return out;
}

QJsonArray MailboxReader::unread(const QString &mailbox, int limit, const QString &account)
{
    const ImapConnection::Result examine = m_connection.command("EXAMINE " + quoted(mailbox));
    if (!examine.ok) {
        // The server refuses to open it: no such mailbox (or none for this user).
        if (examine.status == "NO")
            throw RequestError::notFound(QStringLiteral("Mailbox not found: %1").arg(mailbox));
        fail(examine, QStringLiteral("Cannot open mailbox %1").arg(mailbox));
    }
    const ImapConnection::Result search = m_connection.command("UID SEARCH UNSEEN");
    if (!search.ok)
        fail(search, QStringLiteral("Cannot search mailbox %1").arg(mailbox));
    QList<qint64> uids;
    for (const ImapResponse &response : search.untagged) {
        const auto &v = response.values();
        if (v.size() < 2 || !v.at(1).is("SEARCH"))
            continue;
        for (qsizetype i = 2; i < v.size(); ++i) {
            if (v.at(i).number() > 0)
                uids.append(v.at(i).number());
        }
    }
    // Higher UIDs arrived later: the newest first.
    std::sort(uids.begin(), uids.end(), std::greater<>());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    if (uids.size() > limit)
        uids.resize(limit);
    if (uids.isEmpty())
        return {};

    QByteArray set;
    for (qint64 uid : uids)
        set += (set.isEmpty() ? "" : ",") + QByteArray::number(uid);
    const ImapConnection::Result fetch =
        m_connection.command("UID FETCH " + set + " (UID BODY.PEEK[HEADER.FIELDS (SUBJECT FROM DATE MESSAGE-ID)])");
    if (!fetch.ok)
        fail(fetch, QStringLiteral("Cannot read messages of %1").arg(mailbox));
    QHash<qint64, MailHeaderDecoder::Fields> headers;
    for (const ImapResponse &response : fetch.untagged) {
        const auto &v = response.values();
        if (v.size() < 4 || !v.at(2).is("FETCH") || !v.at(3).isList())
            continue;
        const auto &items = v.at(3).items;
        qint64 uid = -1;
        QByteArray block;
        for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
            if (items.at(i).is("UID"))
                uid = items.at(i + 1).number();
            else if (items.at(i).type == ImapResponse::Value::Type::Atom
                     && items.at(i).text.toUpper().startsWith("BODY["))
                block = items.at(i + 1).text;
        }
        if (uid > 0)
            headers.insert(uid, MailHeaderDecoder::decode(block));
    }
    QJsonArray out;
    for (qint64 uid : uids) {
        const auto it = headers.constFind(uid);
        if (it == headers.constEnd())
            continue; // expunged meanwhile
        QJsonObject message{
            {QStringLiteral("uid"), uid},
            {QStringLiteral("subject"), it->subject},
            {QStringLiteral("from"), it->fromName.isEmpty() ? it->fromEmail : it->fromName},
            {QStringLiteral("from_email"), it->fromEmail},
            {QStringLiteral("date"), it->date},
            {QStringLiteral("mailbox"), mailbox},
            {QStringLiteral("account"), account},
        };
        if (!it->messageId.isEmpty())
            message.insert(QStringLiteral("message_id"), it->messageId);
        out.append(message);
    }
    return out;
}
