#pragma once

#include "halvornd/mail/MailHeaderDecoder.h"

// MailHeaderDecoder's work in the mail library, with GMime.
class GMimeHeaderDecoder
{
public:
    static MailHeaderDecoder::Fields decode(const QByteArray &headerBlock);
};
