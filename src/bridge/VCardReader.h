#pragma once

#include "bridge/VCard.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the vCards of a .vcf text: CRLF, LF or CR line ends, folded lines,
// grouped properties (BEGIN and END lines included), quoted and comma-listed
// parameters (with ^-escapes), vCard 2.1's bare parameters, charsets and
// quoted-printable values. Lines outside BEGIN:VCARD/END:VCARD and lines
// without a ':' are passed over.
class VCardReader
{
public:
    // Every complete card of the text; fails (nothing and a reason) when the
    // text holds no complete card at all.
    static QList<VCard> parse(const QByteArray &text, const QString &fileBaseName, QString *error);

private:
    // Whether a line is "BEGIN:VCARD" or "END:VCARD" (the marker given),
    // with or without a group before it.
    static bool isCardMarker(const QString &trimmedLine, QLatin1String marker);
    static QList<QByteArray> logicalLines(const QByteArray &text);
    // One logical line as text: in its CHARSET when it names one, else
    // UTF-8, else Windows-1252.
    static QString decodeLine(const QByteArray &line);
    static bool parseLine(const QString &line, VCardProperty &property);
    static QString decodeParamValue(const QString &raw);
    static QString decodeQuotedPrintable(const QString &value, const QString &charset);
};
