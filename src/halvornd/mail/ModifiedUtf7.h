#pragma once

#include <QByteArray>
#include <QString>

// IMAP's modified UTF-7 for mailbox names on the wire: printable ASCII
// stands for itself ("&" as "&-"), anything else is UTF-16 in base64 with
// "," for "/" between "&" and "-".
class ModifiedUtf7
{
public:
    static QByteArray encode(const QString &name);
    // A malformed sequence is kept as it came.
    static QString decode(const QByteArray &wire);
};
