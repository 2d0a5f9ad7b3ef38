#pragma once

#include "halvornd/mail/MailHeaderDecoder.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ImapTransport;

// The IMAP transport (libcurl) and the header decoder (GMime) live in a
// library of their own, libhalvornd-mail.so beside halvornd, loaded the first
// time mail is read: libcurl and GMime bring about forty libraries with
// them, and mapping and relocating those took most of the daemon's process
// start, on every start, for a module few requests use.
class MailLibrary
{
public:
    static constexpr const char *fileName = "libhalvornd-mail.so";

    // A new IMAP session; null with `error` set when the library cannot be loaded.
    static std::unique_ptr<ImapTransport> newImapTransport(QString *error);
    // Decodes a header block; false with `error` set when the library cannot be loaded.
    static bool decodeHeaders(const QByteArray &headerBlock, MailHeaderDecoder::Fields *fields, QString *error = nullptr);
    // Whether the library is loaded in this process (it is loaded on first use).
    static bool isLoaded();
};
