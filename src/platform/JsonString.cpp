/*
 * Appends UTF-16 text to a byte array as a quoted JSON string in UTF-8. Runs of characters that
 * need no change are copied in bulk; the unit that stops a run is escaped or encoded before the
 * next run starts. Broken input still gives valid UTF-8, because a surrogate without its partner
 * becomes an escape.
 */
#include "platform/JsonString.h"

#include <QChar>

namespace {

char jsonHexDigit(unsigned value)
{
    // The mask lets callers pass a shifted unit uncut: 0x001f gives 0, 0, 1, f.
    return "0123456789abcdef"[value & 0xf];
}

void appendJsonUnicodeEscape(QByteArray &out, char16_t unit)
{
    const char escape[6] = {'\\', 'u', jsonHexDigit(unit >> 12), jsonHexDigit(unit >> 8), jsonHexDigit(unit >> 4),
                            jsonHexDigit(unit)};
    out.append(escape, 6);
}

bool isPlainJsonAscii(char16_t unit, bool escapeSlash)
{
    return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\' && !(escapeSlash && unit == u'/');
}

} // namespace

void JsonString::append(QByteArray &out, QStringView text, Slash slash)
{
    const bool escapeSlash = slash == Slash::escaped;
    out += '"';
    const char16_t *src = text.utf16();
    const char16_t *const end = src + text.size();
    while (src != end) {
        // A run of plain ASCII goes in at once.
        const char16_t *run = src;
        while (src != end && isPlainJsonAscii(*src, escapeSlash))
            ++src;
        if (src != run) {
            const qsizetype at = out.size();
            out.resize(at + (src - run));
            // Taken after the resize, which may move the buffer.
            char *dst = out.data() + at;
            for (const char16_t *p = run; p != src; ++p)
                *dst++ = char(*p);
        }
        if (src == end)
            break;
        const char16_t u = *src++;
        if (u < 0x80) {
            switch (u) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            // Reached only when slashes are escaped; otherwise a slash belongs to a plain run.
            case u'/': out += "\\/"; break;
            case 0x8: out += "\\b"; break;
            case 0xc: out += "\\f"; break;
            case 0xa: out += "\\n"; break;
            case 0xd: out += "\\r"; break;
            case 0x9: out += "\\t"; break;
            default: appendJsonUnicodeEscape(out, u); break;
            }
        } else if (u < 0x800) {
            // U+00E9 becomes the bytes c3 a9.
            const char bytes[2] = {char(0xc0 | (u >> 6)), char(0x80 | (u & 0x3f))};
            out.append(bytes, 2);
        } else if (!QChar::isSurrogate(u)) {
            const char bytes[3] = {char(0xe0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3f)), char(0x80 | (u & 0x3f))};
            out.append(bytes, 3);
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            // The high half is already consumed, so this takes the low one too: d83d de00 is
            // U+1F600, written f0 9f 98 80.
            const char32_t c = QChar::surrogateToUcs4(u, *src++);
            const char bytes[4] = {char(0xf0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3f)), char(0x80 | ((c >> 6) & 0x3f)),
                                   char(0x80 | (c & 0x3f))};
            out.append(bytes, 4);
        } else {
            appendJsonUnicodeEscape(out, u); // an unpaired surrogate
        }
    }
    out += '"';
}
