#include "platform/JsonSkim.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(QByteArrayView json, qsizetype i)
{
    while (i < json.size() && isSpace(json[i]))
        ++i;
    return i;
}

// The index of the quote that closes the text whose first byte is at
// `from`, or -1 when the text never closes.
qsizetype closingQuote(QByteArrayView json, qsizetype from)
{
    for (qsizetype i = from; i < json.size(); ++i) {
        if (json[i] == '\\')
            ++i; // the escaped byte, a quote included, is part of the text
        else if (json[i] == '"')
            return i;
    }
    return -1;
}

} // namespace

qsizetype JsonSkim::memberTextBytes(QByteArrayView json, QByteArrayView key)
{
    qsizetype i = skipSpace(json, 0);
    if (i >= json.size() || json[i] != '{')
        return -1;
    ++i;
    int depth = 1;
    bool keyNext = true; // at the top level, the next text is a member's key
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            const qsizetype end = closingQuote(json, i + 1);
            if (end < 0)
                return -1;
            if (depth > 1 || !keyNext) {
                i = end + 1;
                continue;
            }
            const bool wanted = json.sliced(i + 1, end - i - 1) == key;
            i = skipSpace(json, end + 1);
            if (i >= json.size() || json[i] != ':')
                return -1;
            i = skipSpace(json, i + 1);
            keyNext = false;
            if (!wanted)
                continue;
            if (i >= json.size() || json[i] != '"')
                return -1;
            const qsizetype valueEnd = closingQuote(json, i + 1);
            return valueEnd < 0 ? -1 : valueEnd - i - 1;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return -1; // the object ended without the member
        } else if (c == ',' && depth == 1) {
            keyNext = true;
        }
        ++i;
    }
    return -1;
}

bool JsonSkim::closesOneContainer(QByteArrayView json)
{
    qsizetype i = skipSpace(json, 0);
    if (i >= json.size() || (json[i] != '{' && json[i] != '['))
        return false;
    int depth = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            const qsizetype end = closingQuote(json, i + 1);
            if (end < 0)
                return false;
            i = end + 1;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return skipSpace(json, i + 1) == json.size();
        }
        ++i;
    }
    return false;
}
