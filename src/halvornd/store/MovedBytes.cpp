/*
 * Encodes one text as two offsets into another plus a single stretch of bytes, and turns that back
 * into the text. Both directions take heading stars through the same helpers, so a line that
 * describe() counts as alike is written by placed() byte for byte. The star shift is settled
 * first, from the first line of each text, because each later comparison depends on it. Nothing is
 * remembered between calls: the result is of use only together with the same copied bytes.
 */
#include "halvornd/store/MovedBytes.h"

#include "orgtext/OrgChars.h"

#include <cstring>

namespace {

// Stars that begin a heading line (stars, then a blank); 0 for any other line.
qsizetype headingStars(const char *line, qsizetype size)
{
    qsizetype n = 0;
    while (n < size && line[n] == '*')
        ++n;
    return n > 0 && n < size && OrgChars::isBlank(line[n]) ? n : 0;
}

// How many stars a heading of `stars` has once shifted.
qsizetype shiftedStars(qsizetype stars, int shift)
{
    // A negative shift stops at one star: 2 stars with a shift of -3 lose min(3, 1) = 1 and keep
    // 1, so a heading stays a heading.
    return shift >= 0 ? stars + shift : stars - std::min<qsizetype>(-shift, stars - 1);
}

// The line of `text` that ends at `end` (exclusive) begins at:
qsizetype lineStartBefore(const char *text, qsizetype end)
{
    if (end < 2)
        return 0;
    // The search leaves out the byte at end - 1, the line's own line feed: in "ab", "cd", each
    // with its line feed, end 6 finds index 2 and gives 3.
    const void *nl = ::memrchr(text, '\n', size_t(end - 1));
    return nl ? static_cast<const char *>(nl) - text + 1 : 0;
}

// The size of `line` shifted, when `at` begins with it so; -1 otherwise.
qsizetype matchShifted(const char *line, qsizetype size, int shift, const char *at, qsizetype room)
{
    const qsizetype stars = headingStars(line, size);
    const qsizetype now = stars > 0 ? shiftedStars(stars, shift) : 0;
    const qsizetype total = now + size - stars;
    if (total > room)
        return -1;
    for (qsizetype i = 0; i < now; ++i)
        if (at[i] != '*')
            return -1;
    return std::memcmp(at + now, line + stars, size_t(size - stars)) == 0 ? total : -1;
}

void appendShifted(QByteArray &out, QByteArrayView text, int shift)
{
    const char *s = text.data();
    for (qsizetype pos = 0; pos < text.size();) {
        const void *nl = std::memchr(s + pos, '\n', size_t(text.size() - pos));
        const qsizetype end = nl ? static_cast<const char *>(nl) - s + 1 : text.size();
        const qsizetype stars = headingStars(s + pos, end - pos);
        if (stars > 0) {
            out.append(shiftedStars(stars, shift), '*');
            out.append(s + pos + stars, end - pos - stars);
        } else {
            out.append(s + pos, end - pos);
        }
        pos = end;
    }
}

} // namespace

MovedBytes::Placed MovedBytes::describe(QByteArrayView copied, QByteArrayView placed)
{
    Placed p;
    const char *c = copied.data();
    const char *d = placed.data();
    const qsizetype fromStars = headingStars(c, copied.size());
    const qsizetype toStars = headingStars(d, placed.size());
    // Unless both texts start with a heading the shift stays 0, and headings then match only with
    // equal stars.
    if (fromStars > 0 && toStars > 0)
        p.shift = int(toStars - fromStars);
    // Whole lines alike from the start…
    qsizetype atCopied = 0, atPlaced = 0;
    while (atCopied < copied.size()) {
        const void *nl = std::memchr(c + atCopied, '\n', size_t(copied.size() - atCopied));
        const qsizetype end = nl ? static_cast<const char *>(nl) - c + 1 : copied.size();
        const qsizetype n = matchShifted(c + atCopied, end - atCopied, p.shift, d + atPlaced, placed.size() - atPlaced);
        if (n < 0)
            break;
        atCopied = end;
        atPlaced += n;
    }
    // …and from the end, not over those.
    qsizetype copiedEnd = copied.size(), placedEnd = placed.size();
    while (copiedEnd > atCopied) {
        const qsizetype start = std::max(atCopied, lineStartBefore(c, copiedEnd));
        const qsizetype stars = headingStars(c + start, copiedEnd - start);
        const qsizetype size = (stars > 0 ? shiftedStars(stars, p.shift) : 0) + copiedEnd - start - stars;
        // The first test keeps the tail from claiming placed bytes that the head already took, as
        // repeated lines could otherwise do.
        if (placedEnd - size < atPlaced
            || matchShifted(c + start, copiedEnd - start, p.shift, d + placedEnd - size, size) != size)
            break;
        copiedEnd = start;
        placedEnd -= size;
    }
    // For the lines "** A", "x" placed as "* A", "CLOSED", "x", the shift is -1, head and tail are
    // both 5, and middle is the 7 bytes of the CLOSED line.
    p.head = atCopied;
    p.tail = copiedEnd;
    p.middle = placed.sliced(atPlaced, placedEnd - atPlaced).toByteArray();
    return p;
}

std::optional<QByteArray> MovedBytes::placed(QByteArrayView copied, const Placed &p)
{
    // Offsets read from a record can be anything, so they are checked before first() and sliced(),
    // which need them within the view.
    if (p.head < 0 || p.head > p.tail || p.tail > copied.size())
        return std::nullopt;
    QByteArray out;
    out.reserve(copied.size() + p.middle.size() + 64);
    appendShifted(out, copied.first(p.head), p.shift);
    out += p.middle;
    appendShifted(out, copied.sliced(p.tail), p.shift);
    return out;
}
