// The entry points of libhalvornd-mail.so, looked up by MailLibrary.
#include "halvornd/mail/CurlImapTransport.h"
#include "halvornd/mail/GMimeHeaderDecoder.h"

extern "C" {

__attribute__((visibility("default"))) ImapTransport *halvorndMailNewImapTransport()
{
    return new CurlImapTransport;
}

__attribute__((visibility("default"))) void halvorndMailDecodeHeaders(const QByteArray *headerBlock,
                                                                     MailHeaderDecoder::Fields *fields)
{
    *fields = GMimeHeaderDecoder::decode(*headerBlock);
}
}
