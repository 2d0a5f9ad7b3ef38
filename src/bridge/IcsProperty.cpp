/*
 * Takes iCalendar content lines apart and puts them back together, working on raw bytes. parse()
 * splits an unfolded line into name, parameters and value and leaves the value escaped; text()
 * undoes the escaping on demand. For writing, escapeText() prepares a value, lineWithValue() sets
 * it behind the existing name and parameters, and fold() comes last, since the breaks it adds are
 * not part of the logical line.
 */
#include "bridge/IcsProperty.h"

namespace {
bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Reads a name at `pos`; empty when none.
QByteArray readName(const QByteArray &line, qsizetype &pos)
{
    const qsizetype start = pos;
    while (pos < line.size() && isNameChar(line[pos]))
        ++pos;
    return line.mid(start, pos - start).toUpper();
}
}

// `*out` is written only on success. For X;P=1,"a:b":v the name is X, P has the values 1 and a:b,
// and the value is v; the quotes keep the first colon from ending the parameters.
bool IcsProperty::parse(const QByteArray &line, IcsProperty *out)
{
    qsizetype pos = 0;
    IcsProperty property;
    property.name = readName(line, pos);
    if (property.name.isEmpty())
        return false;
    while (pos < line.size() && line[pos] == ';') {
        ++pos;
        IcsParameter parameter;
        parameter.name = readName(line, pos);
        if (parameter.name.isEmpty() || pos >= line.size() || line[pos] != '=')
            return false;
        ++pos;
        for (;;) {
            if (pos < line.size() && line[pos] == '"') {
                const qsizetype close = line.indexOf('"', pos + 1);
                if (close < 0)
                    return false;
                parameter.values.append(line.mid(pos + 1, close - pos - 1));
                pos = close + 1;
            } else {
                // A quote inside an unquoted value ends it here, and as no ',', ';' or ':' comes
                // next, the line is rejected.
                const qsizetype start = pos;
                while (pos < line.size() && line[pos] != ',' && line[pos] != ';' && line[pos] != ':'
                       && line[pos] != '"')
                    ++pos;
                parameter.values.append(line.mid(start, pos - start));
            }
            if (pos < line.size() && line[pos] == ',') {
                ++pos;
                continue;
            }
            break;
        }
        property.params.append(parameter);
    }
    if (pos >= line.size() || line[pos] != ':')
        return false;
    property.value = line.mid(pos + 1);
    *out = std::move(property);
    return true;
}

// Compares exactly, so `name` must be in upper case, as parse() stores it.
QByteArray IcsProperty::param(const QByteArray &name) const
{
    for (const IcsParameter &parameter : params)
        if (parameter.name == name)
            return parameter.values.value(0);
    return {};
}

QByteArray IcsProperty::lineWithValue(const QByteArray &value) const
{
    QByteArray line = name;
    for (const IcsParameter &param : params) {
        line += ';' + param.name + '=';
        for (qsizetype i = 0; i < param.values.size(); ++i) {
            const QByteArray &v = param.values.at(i);
            // parse() took the quotes off, so they are put back where needed: a value a,b written
            // bare would be read as two.
            const bool quote = v.contains(':') || v.contains(';') || v.contains(',');
            line += (i ? "," : "") + (quote ? '"' + v + '"' : v);
        }
    }
    return line + ':' + value;
}

bool IcsProperty::hasParam(const QByteArray &name) const
{
    for (const IcsParameter &parameter : params)
        if (parameter.name == name)
            return true;
    return false;
}

QString IcsProperty::text() const
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Takes both characters at once, so an escaped backslash followed by n gives a backslash
        // and an n, not a line break. A lone backslash at the end is kept.
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += (next == 'n' || next == 'N') ? '\n' : next;
            continue;
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

QByteArray IcsProperty::escapeText(const QString &text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // char may be signed, which makes the bytes of non-ASCII letters negative; without the c
        // >= 0 test in the default case they would be dropped as control characters.
        const char c = utf8[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ';': out += "\\;"; break;
        case ',': out += "\\,"; break;
        case '\n': out += "\\n"; break;
        case '\r':
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                break; // CRLF: the LF writes the line break
            out += "\\n";
            break;
        case '\t': out += c; break;
        default:
            // Other control characters (NUL, ESC, BEL, DEL …) are no text:
            // RFC 5545 leaves them out of TEXT values, and a terminal would
            // act on them when another program prints the value.
            if ((c >= 0 && c < 0x20) || c == 0x7f)
                break;
            out += c;
            break;
        }
    }
    return out;
}

QString IcsProperty::oneLineText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool blank = c.isSpace() || c.category() == QChar::Other_Control;
        if (blank) {
            if (!out.isEmpty() && !out.endsWith(u' '))
                out += u' ';
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

QByteArray IcsProperty::fold(const QByteArray &line, const QByteArray &lineEnding)
{
    QByteArray out;
    qsizetype pos = 0;
    // The first line has room for 75 octets, later ones for 74, as their leading space counts too:
    // 160 ASCII bytes become pieces of 75, 74 and 11.
    qsizetype room = 75;
    while (line.size() - pos > room) {
        qsizetype cut = pos + room;
        // Back up to the first byte of a UTF-8 sequence.
        while (cut > pos + 1 && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.mid(pos, cut - pos);
        out += lineEnding;
        out += ' ';
        pos = cut;
        room = 74;
    }
    out += line.mid(pos);
    out += lineEnding;
    return out;
}
