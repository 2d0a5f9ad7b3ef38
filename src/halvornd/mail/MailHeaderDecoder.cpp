/*
 * Passes decoding to the mail library; if that fails, the fields keep their defaults.
 */
#include "halvornd/mail/MailHeaderDecoder.h"

#include "halvornd/mail/MailLibrary.h"

MailHeaderDecoder::Fields MailHeaderDecoder::decode(const QByteArray &headerBlock)
{
    Fields fields;
    MailLibrary::decodeHeaders(headerBlock, &fields);
    return fields;
}
