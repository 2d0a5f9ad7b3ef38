// GMime's GLib headers must come before Qt's, which define "signals".
#include <gmime/gmime.h>

#include "halvornd/mail/GMimeHeaderDecoder.h"

#include <mutex>

namespace {
void initialiseGMime()
{
    // GMime has to be set up before its first use. With call_once, threads that decode at the same
    // time wait for the one running g_mime_init().
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

QString text(const char *s)
{
    // GMime gives null for an absent header, which becomes an empty string here.
    return s ? QString::fromUtf8(s).trimmed() : QString();
}
}

MailHeaderDecoder::Fields GMimeHeaderDecoder::decode(const QByteArray &headerBlock)
{
    initialiseGMime();
    MailHeaderDecoder::Fields fields;
    QByteArray bytes = headerBlock;
    // The header block ends with an empty line; a body-less message needs it.
    if (!bytes.endsWith("\r\n\r\n") && !bytes.endsWith("\n\n"))
        bytes += "\r\n";
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    // The parser holds its own reference, so the stream lives until the parser is released.
    g_object_unref(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!message)
        return fields;

    fields.subject = text(g_mime_message_get_subject(message));
    if (InternetAddressList *from = g_mime_message_get_from(message)) {
        // Takes the first real mailbox and passes over groups: "Team: a@x;, Bob <b@x>" gives Bob.
        for (int i = 0; i < internet_address_list_length(from); ++i) {
            InternetAddress *address = internet_address_list_get_address(from, i);
            if (!INTERNET_ADDRESS_IS_MAILBOX(address))
                continue;
            fields.fromName = text(internet_address_get_name(address));
            fields.fromEmail = text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
            break;
        }
    }
    if (GDateTime *date = g_mime_message_get_date(message))
        fields.date = g_date_time_to_unix(date);
    fields.messageId = text(g_mime_message_get_message_id(message));
    // The strings, address list and date above belong to the message, so they must be copied out
    // before this release.
    g_object_unref(message);
    return fields;
}
