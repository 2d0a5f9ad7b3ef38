/*
 * Parses a saved mail message with GMime and copies a few of its headers into QString values. The
 * GMime objects are released before read returns, so no pointer into the message may be kept.
 */
#include "references/MailFileReader.h"

#include "platform/RegularFile.h"

#include <QFile>

#include <gmime/gmime.h>

#include <mutex>

namespace {
void initGMimeOnce()
{
    static std::once_flag once;
    // Reads may start on several threads; call_once lets one of them initialise GMime while the
    // others wait.
    std::call_once(once, [] { g_mime_init(); });
}

QString gmimeText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

std::optional<MailHeaders> MailFileReader::read(const QByteArray &message)
{
    if (message.trimmed().isEmpty())
        return std::nullopt;
    initGMimeOnce();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(message.constData(), size_t(message.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    // The parser holds its own reference to the stream, so this one can go at once.
    g_object_unref(stream);
    GMimeMessage *parsed = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!parsed)
        return std::nullopt;

    MailHeaders headers;
    headers.subject = gmimeText(g_mime_message_get_subject(parsed));
    headers.messageId = gmimeText(g_mime_message_get_message_id(parsed));
    if (InternetAddressList *from = g_mime_message_get_from(parsed)) {
        if (char *text = internet_address_list_to_string(from, nullptr, FALSE)) {
            headers.sender = QString::fromUtf8(text);
            g_free(text);
        }
        for (int i = 0; i < internet_address_list_length(from); ++i) {
            InternetAddress *address = internet_address_list_get_address(from, i);
            // A group has no address of its own and is passed over.
            if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
                headers.senderAddress = gmimeText(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
                break;
            }
        }
    }
    // GMime can build a message from arbitrary bytes, so at least one of subject, Message-ID,
    // sender or Date must be there. The check reads the message and so comes before its release.
    const bool looksLikeMail = !headers.subject.isEmpty() || !headers.messageId.isEmpty() || !headers.sender.isEmpty()
                               || g_mime_object_get_header(GMIME_OBJECT(parsed), "Date") != nullptr;
    g_object_unref(parsed);
    if (!looksLikeMail)
        return std::nullopt;
    return headers;
}

std::optional<MailHeaders> MailFileReader::readFile(const QString &path)
{
    QFile file(path);
    if (!RegularFile::open(file))
        return std::nullopt;
    return read(file.read(maxHeaderBytes));
}
