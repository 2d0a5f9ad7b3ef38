/*
 * Turns text into a colour by trimming both ends, scanning the leading hexadecimal number and
 * cutting it into channels according to the trimmed length. Length and number are worked out
 * separately, so "12zz56" counts as six characters but scans as 0x12 and gives red 0, green 0,
 * blue 18.
 */
#include "kit/Color.h"

namespace {

QString trimmedToAlphanumerics(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    return text.mid(begin, end - begin);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The leading hexadecimal number of the text; 0 when it starts with anything else.
quint64 scanHex(const QString &text)
{
    qsizetype i = 0;
    // The prefix is skipped only if a hex digit follows it.
    if (text.size() >= 3 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X')
        && hexDigit(text.at(2)) >= 0)
        i = 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text.at(i));
        if (d < 0)
            break;
        // Another shift would lose the top four bits, so the result sticks at the largest value
        // instead of wrapping round.
        if (value > (~quint64(0) >> 4))
            return ~quint64(0);
        value = (value << 4) | quint64(d);
    }
    return value;
}

} // namespace

QColor Color::fromHex(const QString &text)
{
    const QString hex = trimmedToAlphanumerics(text);
    const quint64 value = scanHex(hex);
    int a = 255, r = 0, g = 0, b = 0;
    // "80FF0000" gives alpha 128 and red 255.
    if (hex.size() == 8) {
        a = int((value >> 24) & 0xff);
        r = int((value >> 16) & 0xff);
        g = int((value >> 8) & 0xff);
        b = int(value & 0xff);
    } else if (hex.size() == 6) {
        r = int((value >> 16) & 0xff);
        g = int((value >> 8) & 0xff);
        b = int(value & 0xff);
    }
    return QColor::fromRgb(r, g, b, a);
}
