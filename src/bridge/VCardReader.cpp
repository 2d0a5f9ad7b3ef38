#include "bridge/VCardReader.h"

#include <QStringDecoder>

QStringList VCardReader::logicalLines(const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    bool softBreak = false;
    for (const QString &line : normalized.split(QLatin1Char('\n'))) {
        const bool folded = !line.isEmpty() && (line[0] == QLatin1Char(' ') || line[0] == QLatin1Char('\t'));
        if (!lines.isEmpty() && folded) {
            lines.last() += line.mid(1);
        } else if (!lines.isEmpty() && softBreak) {
            // A quoted-printable line ending in '=' goes on in the next line.
            lines.last().chop(1);
            lines.last() += line;
        } else {
            lines.append(line);
        }
        const QString &last = lines.last();
        softBreak = last.endsWith(QLatin1Char('='))
            && last.section(QLatin1Char(':'), 0, 0).contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
    }
    return lines;
}

QString VCardReader::decodeParamValue(const QString &raw)
{
    QString value = raw;
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    // RFC 6868: ^n new line, ^' double quote, ^^ caret.
    QString out;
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
    const QStringList encoding = property.paramValues(QStringLiteral("ENCODING"));
    const bool qp = encoding.contains(QStringLiteral("QUOTED-PRINTABLE"), Qt::CaseInsensitive)
        || property.types().contains(QStringLiteral("quoted-printable"));
    if (qp) {
        const QStringList charset = property.paramValues(QStringLiteral("CHARSET"));
        property.value = decodeQuotedPrintable(property.value, charset.value(0));
    }
    return true;
}

QList<VCard> VCardReader::parse(const QByteArray &bytes, const QString &fileBaseName, QString *error)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1); // a UTF-8 byte order mark
    QList<VCard> cards;
    int depth = 0;
    VCard current;
    for (const QString &line : logicalLines(text)) {
        const QString trimmed = line.trimmed();
        if (trimmed.compare(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive) == 0) {
            if (depth++ == 0) {
                current = VCard();
                current.fileBaseName = fileBaseName;
            }
            continue;
        }
        if (trimmed.compare(QLatin1String("END:VCARD"), Qt::CaseInsensitive) == 0) {
            if (depth > 0 && --depth == 0)
                cards.append(current);
            continue;
        }
        if (depth != 1 || trimmed.isEmpty())
            continue; // outside a card, or inside a nested one (vCard 2.1 AGENT)
        VCardProperty property;
        if (parseLine(line, property))
            current.properties.append(property);
    }
    if (cards.isEmpty() && error)
        *error = depth > 0 ? QStringLiteral("vCard without END:VCARD") : QStringLiteral("no vCard in the file");
    return cards;
}
