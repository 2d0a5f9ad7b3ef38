#include "halvornd/store/JsonText.h"

#include <QChar>
#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

namespace {

char jsonHexDigit(unsigned value)
{
    return "0123456789abcdef"[value & 0xf];
}

void appendJsonUnicodeEscape(QByteArray &out, char16_t unit)
{
    const char escape[6] = {'\\', 'u', jsonHexDigit(unit >> 12), jsonHexDigit(unit >> 8), jsonHexDigit(unit >> 4),
                            jsonHexDigit(unit)};
    out.append(escape, 6);
}

bool isPlainJsonAscii(char16_t unit)
{
    return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\';
}

} // namespace

void JsonText::string(QByteArray &out, QStringView text)
{
    out += '"';
    const char16_t *src = text.utf16();
    const char16_t *const end = src + text.size();
    while (src != end) {
        // A run of plain ASCII goes in at once.
        const char16_t *run = src;
        while (src != end && isPlainJsonAscii(*src))
            ++src;
        if (src != run) {
            const qsizetype at = out.size();
            out.resize(at + (src - run));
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
            case 0x8: out += "\\b"; break;
            case 0xc: out += "\\f"; break;
            case 0xa: out += "\\n"; break;
            case 0xd: out += "\\r"; break;
            case 0x9: out += "\\t"; break;
            default: appendJsonUnicodeEscape(out, u); break;
            }
        } else if (u < 0x800) {
            const char bytes[2] = {char(0xc0 | (u >> 6)), char(0x80 | (u & 0x3f))};
            out.append(bytes, 2);
        } else if (!QChar::isSurrogate(u)) {
            const char bytes[3] = {char(0xe0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3f)), char(0x80 | (u & 0x3f))};
            out.append(bytes, 3);
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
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

void JsonText::stringArray(QByteArray &out, const QStringList &list)
{
    out += '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += ',';
        string(out, list.at(i));
    }
    out += ']';
}

void JsonText::stringObject(QByteArray &out, const QList<QPair<QString, QString>> &members)
{
    // Sorted through their positions, so the members are not copied; a
    // drawer of a few members by insertion, which allocates nothing.
    QVarLengthArray<qsizetype, 32> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&members](qsizetype a, qsizetype b) { return members.at(a).first < members.at(b).first; };
    if (order.size() > 32) {
        std::stable_sort(order.begin(), order.end(), before);
    } else {
        for (qsizetype i = 1; i < order.size(); ++i)
            for (qsizetype j = i; j > 0 && before(order[j], order[j - 1]); --j)
                std::swap(order[j], order[j - 1]);
    }
    out += '{';
    bool first = true;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const auto &member = members.at(order[i]);
        if (i + 1 < order.size() && members.at(order[i + 1]).first == member.first)
            continue; // a later value of the same key replaces this one
        if (!first)
            out += ',';
        first = false;
        string(out, member.first);
        out += ':';
        string(out, member.second);
    }
    out += '}';
}
