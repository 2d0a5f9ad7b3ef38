/*
 * Turns the bytes of a .vcf text into cards in one pass. parse() has logicalLines() join continued
 * lines, then decodes each joined line by itself, so lines in different charsets can share a text.
 * A nesting counter decides whether a line opens a card, closes one or goes to parseLine() as a
 * property. The helpers keep no state between calls; the card being built lives in parse().
 */
#include "bridge/VCardReader.h"

#include <QStringDecoder>

#include <algorithm>

// A line starting with a space or tab loses that one character and joins the line before:
// "NOTE:ab" and " cd" give "NOTE:abcd". A folded line with nothing before it stays a line of its
// own.
QList<QByteArray> VCardReader::logicalLines(const QByteArray &text)
{
    // Lines are joined as bytes, before any decoding, so that a character
    // whose UTF-8 bytes a writer split over a fold is whole again.
    QByteArray normalized = text;
    // CRLF goes first: were '\r' replaced before it, each CRLF would become two line ends, and the
    // empty line between would part a line from its fold.
    normalized.replace("\r\n", "\n");
    normalized.replace('\r', '\n');
    QList<QByteArray> lines;
    bool softBreak = false;
    for (const QByteArray &line : normalized.split('\n')) {
        const bool folded = !line.isEmpty() && (line[0] == ' ' || line[0] == '\t');
        if (!lines.isEmpty() && folded) {
            lines.last() += line.mid(1);
        } else if (!lines.isEmpty() && softBreak) {
            // A quoted-printable line ending in '=' goes on in the next line.
            lines.last().chop(1);
            lines.last() += line;
        } else {
            lines.append(line);
        }
        // Tested again on the joined line, so a value can run over several soft breaks. The head
        // must name QUOTED-PRINTABLE because base64 data may end in '=' too.
        const QByteArray &last = lines.last();
        const qsizetype colon = last.indexOf(':');
        softBreak = last.endsWith('=') && colon > 0
            && last.left(colon).toUpper().contains("QUOTED-PRINTABLE");
    }
    return lines;
}

QString VCardReader::decodeLine(const QByteArray &line)
{
    // A CHARSET parameter (vCard 2.1) names the value's encoding.
    const qsizetype colon = line.indexOf(':');
    QByteArray charset;
    if (colon > 0) {
        const QByteArray head = line.left(colon).toUpper();
        const qsizetype at = head.indexOf("CHARSET=");
        if (at >= 0) {
            // 8 is the length of "CHARSET=". For "NOTE;CHARSET=ISO-8859-1;ENCODING=8BIT:x" the
            // slice is "ISO-8859-1;ENCODING=8BIT", and the cut at ';' leaves "ISO-8859-1".
            charset = line.mid(at + 8, colon - at - 8);
            charset = charset.left(charset.indexOf(';') < 0 ? charset.size() : charset.indexOf(';'));
            charset.replace('"', "");
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder declared(charset.constData());
        if (declared.isValid())
            return QString::fromLatin1(line.left(colon + 1)) + declared.decode(line.mid(colon + 1));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(line);
    if (!utf8.hasError())
        return text;
    // Not UTF-8 and no charset named: the usual 8-bit encoding of older writers.
    QStringDecoder windows("windows-1252");
    if (windows.isValid())
        return windows.decode(line);
    return QString::fromLatin1(line);
}

QString VCardReader::decodeParamValue(const QString &raw)
{
    QString value = raw;
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    // RFC 6868: ^n new line, ^' double quote, ^^ caret.
    QString out;
    // One pass from left to right, so the second '^' of a pair is used up: "^^n" gives "^n", not a
    // caret and a new line. Other uses of '^' stay as they are.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('^') && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (next == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (next == QLatin1Char('\'')) { out += QLatin1Char('"'); ++i; continue; }
            if (next == QLatin1Char('^')) { out += QLatin1Char('^'); ++i; continue; }
        }
        out += value[i];
    }
    return out;
}

// Escapes are gathered as bytes and decoded together, because one character may take several:
// "=C3=A9" becomes the bytes C3 A9, a single "é" in UTF-8. An '=' whose next two characters are no
// hex number stays in the value.
QString VCardReader::decodeQuotedPrintable(const QString &value, const QString &charset)
{
    QByteArray bytes;
    const QByteArray latin = value.toLatin1();
    for (qsizetype i = 0; i < latin.size(); ++i) {
        if (latin[i] == '=' && i + 2 < latin.size()) {
            bool ok = false;
            const int byte = latin.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes += char(byte);
                i += 2;
                continue;
            }
        }
        bytes += latin[i];
    }
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.toLatin1().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// False when there is no colon outside quotes, nothing before it, or no name after the group.
// `property` may be partly filled by then ("home.:x" sets the group), so the caller must drop it.
bool VCardReader::parseLine(const QString &line, VCardProperty &property)
{
    // The value starts at the first ':' outside a quoted parameter value.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (line[i] == QLatin1Char(':') && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return false;

    QList<QString> head;
    quoted = false;
    qsizetype begin = 0;
    const QString before = line.left(colon);
    // The loop runs one step past the end so that the last piece is appended by the same branch.
    // `head` therefore has at least one entry, which takeFirst() below needs.
    for (qsizetype i = 0; i <= before.size(); ++i) {
        if (i < before.size() && before[i] == QLatin1Char('"'))
            quoted = !quoted;
        if (i == before.size() || (before[i] == QLatin1Char(';') && !quoted)) {
            head.append(before.mid(begin, i - begin));
            begin = i + 1;
        }
    }
    QString name = head.takeFirst().trimmed();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        property.group = name.left(dot).toLower();
        name = name.mid(dot + 1);
    }
    if (name.isEmpty())
        return false;
    property.name = name.toUpper();
    for (const QString &param : head) {
        const qsizetype equals = param.indexOf(QLatin1Char('='));
        if (equals < 0) {
            property.params.append({param.trimmed().toUpper(), QString()});
            continue;
        }
        const QString paramName = param.left(equals).trimmed().toUpper();
        // Comma-separated values, commas inside quotes kept.
        QString current;
        quoted = false;
        const QString values = param.mid(equals + 1);
        // "TYPE=home,work" becomes two entries of the same name, "TYPE=" one with an empty value.
        // Quotes are copied into `current`; decodeParamValue() strips them.
        for (qsizetype i = 0; i <= values.size(); ++i) {
            if (i < values.size() && values[i] == QLatin1Char('"'))
                quoted = !quoted;
            if (i == values.size() || (values[i] == QLatin1Char(',') && !quoted)) {
                property.params.append({paramName, decodeParamValue(current)});
                current.clear();
            } else {
                current += values[i];
            }
        }
    }
    property.value = line.mid(colon + 1);
    // Comes after the parameters are stored, as both look-ups work from them. The types() test
    // catches the bare form, "NOTE;QUOTED-PRINTABLE:...".
    const QStringList encoding = property.paramValues(QStringLiteral("ENCODING"));
    const bool qp = encoding.contains(QStringLiteral("QUOTED-PRINTABLE"), Qt::CaseInsensitive)
        || property.types().contains(QStringLiteral("quoted-printable"));
    if (qp) {
        const QStringList charset = property.paramValues(QStringLiteral("CHARSET"));
        property.value = decodeQuotedPrintable(property.value, charset.value(0));
    }
    return true;
}

bool VCardReader::isCardMarker(const QString &trimmedLine, QLatin1String marker)
{
    // vCard 3.0 lets the BEGIN and END lines carry a group, as any other
    // line: "home.BEGIN:VCARD" (RFC 2426 4).
    QStringView line(trimmedLine);
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // The dot must stand before the colon, or a dot in a value would pass for a group. A prefix
    // with characters other than ASCII letters, digits and '-' is not cut off, so the line is no
    // marker.
    if (dot > 0 && (colon < 0 || dot < colon)) {
        const QStringView group = line.left(dot);
        const bool name = std::all_of(group.begin(), group.end(), [](QChar c) {
            return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('-');
        });
        if (name)
            line = line.mid(dot + 1);
    }
    return line.compare(marker, Qt::CaseInsensitive) == 0;
}

QList<VCard> VCardReader::parse(const QByteArray &bytes, const QString &fileBaseName, QString *error)
{
    QByteArray text = bytes;
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF")) // UTF-16 with its byte order mark
    {
        QStringDecoder wide(text.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = QString(wide.decode(text.mid(2))).toUtf8();
    }
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3); // a UTF-8 byte order mark
    QList<VCard> cards;
    int depth = 0;
    int withoutUid = 0;
    VCard current;
    for (const QByteArray &bytesOfLine : logicalLines(text)) {
        const QString line = decodeLine(bytesOfLine);
        const QString trimmed = line.trimmed();
        if (isCardMarker(trimmed, QLatin1String("BEGIN:VCARD"))) {
            // A nested BEGIN just raises the depth, so the outer card keeps what it has gathered.
            if (depth++ == 0) {
                current = VCard();
                current.fileBaseName = fileBaseName;
            }
            continue;
        }
        if (isCardMarker(trimmed, QLatin1String("END:VCARD"))) {
            // The depth > 0 test ignores a stray END; a negative depth would keep the next BEGIN
            // from starting a card.
            if (depth > 0 && --depth == 0) {
                // Cards without a UID are told apart by their place among
                // such cards of the file: "<file>", "<file>#2", ...
                const VCardProperty *uid = current.first(QStringLiteral("UID"));
                // The counter moves just for cards without a UID. In "people", cards with no UID,
                // a UID and no UID get the names "people", "people" and "people#2".
                if ((!uid || uid->value.trimmed().isEmpty()) && ++withoutUid > 1)
                    current.fileBaseName = fileBaseName + QLatin1Char('#') + QString::number(withoutUid);
                cards.append(current);
            }
            continue;
        }
        if (depth != 1 || trimmed.isEmpty())
            continue; // outside a card, or inside a nested one (vCard 2.1 AGENT)
        VCardProperty property;
        if (parseLine(line, property))
            current.properties.append(property);
    }
    // One complete card is enough for success: an unclosed card after it is left out without an
    // error.
    if (cards.isEmpty() && error)
        *error = depth > 0 ? QStringLiteral("vCard without END:VCARD") : QStringLiteral("no vCard in the file");
    return cards;
}
