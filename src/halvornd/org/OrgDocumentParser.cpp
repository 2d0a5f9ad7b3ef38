#include "halvornd/org/OrgDocumentParser.h"
#include "orgtext/OrgVerbatimBlocks.h"

#include "orgtext/OrgChars.h"
#include "orgtext/OrgTextLine.h"
#include "halvornd/org/OrgCookies.h"
#include "halvornd/org/OrgDocumentData.h"

#include <algorithm>
#include <cstring>

namespace {

using OrgChars::isBlank;
using OrgChars::isDigit;

// Tag characters: [[:alnum:]_@#%], where any byte of a multi-byte UTF-8
// sequence counts as a letter.
inline bool isTagChar(char c)
{
    // Where char is signed, bytes of 0x80 and above are negative, and the last comparison would
    // fail without this cast.
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80
           || c == '_' || c == '@' || c == '#' || c == '%';
}

// Only the text is raised to upper case, so lit must be given in upper case: `:end:` matches
// ":END:", but nothing with letters would match ":end:".
inline bool equalsNoCase(const char *a, qsizetype n, const char *lit)
{
    const qsizetype m = qsizetype(std::strlen(lit));
    if (n != m)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c != lit[i])
            return false;
    }
    return true;
}

// The trimmed text of a line: [b, e) relative to the line's start.
inline void trimmed(const char *s, qsizetype n, qsizetype &b, qsizetype &e)
{
    // A line of blanks only ends with b == e == n, which callers see as empty text.
    b = 0;
    e = n;
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
}

// Parses `:KEY: value` lines; false when the line is not one.
bool parsePropertyLine(const char *base, const OrgLine &line, int index, OrgProperty &out)
{
    // For `  :ID: abc` starting at offset 100, b is 2 and k stops at 5, giving key {103, 2},
    // keyEnd 106 and value {107, 3}.
    const char *s = base + line.start;
    qsizetype b, e;
    trimmed(s, line.length, b, e);
    if (b >= e || s[b] != ':')
        return false;
    qsizetype k = b + 1;
    while (k < e && s[k] != ':' && !isBlank(s[k]))
        ++k;
    // Refuses a key with a blank in it (`:a b: c`), a missing second colon and an empty key
    // (`::`).
    if (k >= e || s[k] != ':' || k == b + 1)
        return false;
    out.line = index;
    out.key = OrgRange{line.start + b + 1, k - b - 1};
    out.keyEnd = line.start + k + 1;
    qsizetype v = k + 1;
    while (v < e && isBlank(s[v]))
        ++v;
    // A property without a value still gets a position: a zero-length range at the end of the
    // line, before its terminator.
    if (v >= e)
        out.value = OrgRange{line.start + line.length, 0};
    else
        out.value = OrgRange{line.start + v, e - v};
    return true;
}

// Finds the timestamp at s[p..n): `<…>` or `[…]`, with a `--<…>` range end.
qsizetype timestampEnd(const char *s, qsizetype p, qsizetype n)
{
    if (p >= n || (s[p] != '<' && s[p] != '['))
        return -1;
    const char close = s[p] == '<' ? '>' : ']';
    // Only the matching bracket is looked for; what stands between the brackets is not checked
    // here.
    const void *hit = std::memchr(s + p + 1, close, size_t(n - p - 1));
    if (!hit)
        return -1;
    qsizetype end = static_cast<const char *>(hit) - s + 1;
    // The second half of a range must open with the same bracket as the first. `<a>--<b>` ends
    // after the second bracket, while `<a>--[b]`, or a second half that is never closed, ends
    // after the first.
    if (end + 2 < n && s[end] == '-' && s[end + 1] == '-' && s[end + 2] == s[p]) {
        const void *hit2 = std::memchr(s + end + 3, close, size_t(n - end - 3));
        if (hit2)
            end = static_cast<const char *>(hit2) - s + 1;
    }
    return end;
}

} // namespace

OrgDocumentParser::OrgDocumentParser(OrgDocumentData &data)
    : x(data)
    , base(data.bytes.constData())
    , size(data.bytes.size())
{
}

int OrgDocumentParser::lineCount() const
{
    return int(x.lines.size());
}

void OrgDocumentParser::run()
{
    qsizetype pos = 0;
    // Skipping the BOM makes the first line start at offset 3, so a heading there still has its
    // star in column 0.
    if (size >= 3 && std::memcmp(base, "\xEF\xBB\xBF", 3) == 0) {
        x.bom = true;
        pos = 3;
    }
    reserveFor(pos);
    indexLines(pos);
    readFileKeywords();
    buildOutline();
    for (OrgHeading &h : x.headings)
        readHeading(h);
    readFileDrawer();
}

void OrgDocumentParser::reserveFor(qsizetype pos)
{
    // Stars at line starts also count text such as `*bold*`, so the heading count may come out too
    // high. One line more than the newlines covers a last line without a terminator.
    size_t newlines = 0, stars = 0;
    const char *p = base + pos;
    const char *end = base + size;
    if (p < end && *p == '*')
        ++stars;
    while (p < end) {
        const void *nl = std::memchr(p, '\n', size_t(end - p));
        if (!nl)
            break;
        ++newlines;
        p = static_cast<const char *>(nl) + 1;
        if (p < end && *p == '*')
            ++stars;
    }
    x.lines.reserve(newlines + 1);
    x.headings.reserve(stars);
    x.properties.reserve(stars * 2);
    x.tagRanges.reserve(stars);
}

void OrgDocumentParser::indexLines(qsizetype pos)
{
    bool sawTerminator = false;
    while (pos < size) {
        const void *nl = std::memchr(base + pos, '\n', size_t(size - pos));
        OrgLine line;
        line.start = pos;
        // The last line has no newline, so a `\r` at its end stays part of its text. A file that
        // ends with a newline never gets here, and no extra empty line is added for it.
        if (!nl) {
            line.length = qint32(size - pos);
            line.terminator = 0;
            x.lines.push_back(line);
            break;
        }
        const qsizetype at = static_cast<const char *>(nl) - base;
        // Without `at > pos`, an empty first line would read the byte before the buffer.
        if (at > pos && base[at - 1] == '\r') {
            line.length = qint32(at - 1 - pos);
            line.terminator = 2;
        } else {
            line.length = qint32(at - pos);
            line.terminator = 1;
        }
        // Only the first terminated line sets crlf. In a file with mixed endings each line still
        // keeps its own terminator length.
        if (!sawTerminator) {
            sawTerminator = true;
            x.crlf = line.terminator == 2;
        }
        x.lines.push_back(line);
        pos = at + 1;
    }
    x.endsWithTerminator = x.lines.empty() || x.lines.back().terminator != 0;
}

void OrgDocumentParser::readFileKeywords()
{
    OrgKeywords own = x.configured.isDeclared() ? x.configured : OrgKeywords();
    // Keyword lines inside src, example and other verbatim blocks are text.
    const std::vector<bool> verbatim = OrgVerbatimBlocks::insideLines(lineCount(), [this](qsizetype i) {
        const OrgLine &line = x.lines[size_t(i)];
        return QByteArrayView(base + line.start, line.length);
    });
    for (int i = 0; i < lineCount(); ++i) {
        const OrgLine &line = x.lines[size_t(i)];
        const char *s = base + line.start;
        OrgTextLine::Keyword k;
        if (!OrgTextLine::readKeyword(QByteArrayView(s, line.length), k) || verbatim[size_t(i)])
            continue;
        OrgFileKeyword kw;
        kw.line = i;
        kw.key = OrgRange{line.start + k.keyStart, k.keyLength};
        kw.value = OrgRange{line.start + k.valueStart, k.valueLength};
        x.fileKeywords.push_back(kw);
        const char *key = s + k.keyStart;
        // Several of these lines add up in file order, and each also stays in fileKeywords like
        // the other keys.
        if (equalsNoCase(key, k.keyLength, "TODO") || equalsNoCase(key, k.keyLength, "SEQ_TODO")
            || equalsNoCase(key, k.keyLength, "TYP_TODO"))
            own.addFileLine(QByteArrayView(s + k.valueStart, k.valueLength));
    }
    // A file's own lines replace the configured words (and follow those
    // of its setup file, which come in already declared).
    if (own.isDeclared())
        x.keywords = own;
}

void OrgDocumentParser::buildOutline()
{
    // Holds the indexes of the headings still open, with levels strictly rising towards the top.
    std::vector<int> stack;
    x.firstHeadingLine = lineCount();
    for (int i = 0; i < lineCount(); ++i) {
        const OrgLine &line = x.lines[size_t(i)];
        const int level = OrgTextLine::headingLevel(QByteArrayView(base + line.start, line.length));
        if (level == 0)
            continue;
        OrgHeading h;
        h.line = i;
        h.level = level;
        // A heading closes the open ones of its own or a deeper level, and whatever is left on top
        // is its parent. After levels 1, 2, 3, a new level 2 heading ends the subtrees of the 3
        // and the old 2, and its parent is the 1.
        while (!stack.empty() && x.headings[size_t(stack.back())].level >= h.level) {
            x.headings[size_t(stack.back())].subtreeEnd = i;
            stack.pop_back();
        }
        h.parent = stack.empty() ? -1 : stack.back();
        // A body ends at the next heading of whatever level, unlike a subtree, so this touches
        // just the heading before.
        if (!x.headings.empty())
            x.headings.back().bodyEnd = i;
        else
            x.firstHeadingLine = i;
        stack.push_back(int(x.headings.size()));
        x.headings.push_back(h);
    }
    // No later heading closed these, so their subtrees reach the end of the file.
    for (int idx : stack)
        x.headings[size_t(idx)].subtreeEnd = lineCount();
    if (!x.headings.empty())
        x.headings.back().bodyEnd = lineCount();
}

void OrgDocumentParser::readHeading(OrgHeading &h)
{
    const OrgLine &line = x.lines[size_t(h.line)];
    const char *s = base + line.start;
    const qsizetype n = line.length;
    qsizetype textStart = h.level;
    while (textStart < n && isBlank(s[textStart]))
        ++textStart;
    qsizetype e = n;
    while (e > textStart && isBlank(s[e - 1]))
        --e;
    const qsizetype titleLimit = readTags(h, line, textStart, e);
    const qsizetype titleStart = readKeywordPriorityAndTitle(h, line, textStart, titleLimit);
    readCookies(h, line, titleStart, titleLimit);
    // Each of the two steps returns the first line it did not take, so the drawer may follow the
    // planning line or the heading itself, and the body starts after both.
    int next = readPlanning(h);
    next = readDrawer(h, next);
    h.bodyBegin = std::min(next, h.bodyEnd);
}

qsizetype OrgDocumentParser::readTags(OrgHeading &h, const OrgLine &line, qsizetype textStart, qsizetype e)
{
    const char *s = base + line.start;
    if (e <= textStart || s[e - 1] != ':')
        return e;
    qsizetype t = e;
    bool hasTagChar = false;
    // Walks left from the final colon. In `* Title :a:b:` it stops at the blank in column 7,
    // leaving t at 8. That gives tags {8, 5}, the single tags at 9 and 11, and a title limit of 7.
    while (t > textStart && (isTagChar(s[t - 1]) || s[t - 1] == ':')) {
        hasTagChar = hasTagChar || s[t - 1] != ':';
        --t;
    }
    // The run must begin with a colon and follow a blank, so `foo:bar:` stays title text, as does
    // `::`, which has no tag character. A run at textStart is accepted: `* :a:` has a tag and an
    // empty title.
    if (s[t] != ':' || !hasTagChar || e - t < 3 || (t != textStart && !isBlank(s[t - 1])))
        return e;
    h.tags = OrgRange{line.start + t, e - t};
    h.firstTag = int(x.tagRanges.size());
    qsizetype a = t + 1;
    while (a < e) {
        qsizetype b = a;
        while (b < e && s[b] != ':')
            ++b;
        // Doubled colons leave empty pieces that are dropped, so `:a::b:` holds two tags.
        if (b > a) {
            x.tagRanges.push_back(OrgRange{line.start + a, b - a});
            ++h.tagCount;
        }
        a = b + 1;
    }
    qsizetype titleLimit = t;
    while (titleLimit > textStart && isBlank(s[titleLimit - 1]))
        --titleLimit;
    return titleLimit;
}

qsizetype OrgDocumentParser::readKeywordPriorityAndTitle(OrgHeading &h, const OrgLine &line, qsizetype textStart, qsizetype titleLimit)
{
    const char *s = base + line.start;
    const qsizetype n = line.length;
    qsizetype p = textStart;
    qsizetype afterPrefix = textStart; // end of keyword/priority, where an empty title sits
    qsizetype w = p;
    while (w < titleLimit && !isBlank(s[w]))
        ++w;
    // As org reads a heading: a keyword is followed by a space, so a
    // heading whose only word is a keyword (`* TODO`), or whose keyword a
    // tab follows, is titled by it.
    if (w > p && w < n && s[w] == ' ') {
        const QByteArrayView word(s + p, w - p);
        if (x.keywords.indexOf(word) >= 0) {
            h.keyword = OrgRange{line.start + p, w - p};
            h.done = x.keywords.isDone(word);
            afterPrefix = w;
            p = w;
            while (p < titleLimit && isBlank(s[p]))
                ++p;
        }
    }
    // The priority cookie needs no blank after it: `[#B]Title` is priority B
    // and the title "Title".
    if (p + 3 < n && s[p] == '[' && s[p + 1] == '#' && s[p + 3] == ']' && p + 4 <= titleLimit) {
        // One letter or digit is accepted and its case is kept. `[#10]` fails because its fourth
        // byte is not the closing bracket.
        const char c = s[p + 2];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c)) {
            h.priority = OrgRange{line.start + p, 4};
            h.priorityValue = c;
            afterPrefix = p + 4;
            p += 4;
            while (p < titleLimit && isBlank(s[p]))
                ++p;
        }
    }
    // `COMMENT` marks the heading commented and is not part of the title.
    if (titleLimit - p >= 7 && QByteArrayView(s + p, 7) == "COMMENT" && (p + 7 == n || isBlank(s[p + 7]))) {
        // The word must stand alone, so `COMMENTS` remains part of the title.
        h.comment = OrgRange{line.start + p, 7};
        afterPrefix = p + 7;
        p += 7;
        while (p < titleLimit && isBlank(s[p]))
            ++p;
    }
    if (p < titleLimit) {
        h.title = OrgRange{line.start + p, titleLimit - p};
    } else {
        const qsizetype at = (h.keyword.isNull() && h.priority.isNull() && h.comment.isNull()) ? std::min(p, titleLimit)
                                                                                               : afterPrefix;
        h.title = OrgRange{line.start + at, 0};
    }
    return p;
}

void OrgDocumentParser::readCookies(OrgHeading &h, const OrgLine &line, qsizetype from, qsizetype titleLimit)
{
    const char *s = base + line.start;
    h.firstCookie = int(x.cookieRanges.size());
    for (qsizetype c = from; c < titleLimit; ++c) {
        const qsizetype end = OrgCookies::endAt(s, c, titleLimit, isDigit);
        if (end < 0)
            continue;
        x.cookieRanges.push_back(OrgRange{line.start + c, end - c});
        ++h.cookieCount;
        // The loop's own increment then moves on to the first byte after the cookie.
        c = end - 1;
    }
}

int OrgDocumentParser::readPlanning(OrgHeading &h)
{
    const int next = h.line + 1;
    // A heading followed directly by another heading, or by the end of the file, has no line to
    // look at; at the end of the file the index would also be out of range.
    if (next >= h.bodyEnd)
        return next;
    const OrgLine &pl = x.lines[size_t(next)];
    const char *ps = base + pl.start;
    qsizetype q = 0;
    while (q < pl.length && isBlank(ps[q]))
        ++q;
    const qsizetype indent = q;
    bool any = false;
    // Items may come in whichever order. The first thing that is not a complete item ends the
    // scan, but the items before it still count.
    while (q < pl.length) {
        int kind = -1;
        qsizetype wordLen = 0;
        if (pl.length - q >= 10 && std::memcmp(ps + q, "SCHEDULED:", 10) == 0) {
            kind = int(OrgPlanningKind::Scheduled);
            wordLen = 10;
        } else if (pl.length - q >= 9 && std::memcmp(ps + q, "DEADLINE:", 9) == 0) {
            kind = int(OrgPlanningKind::Deadline);
            wordLen = 9;
        } else if (pl.length - q >= 7 && std::memcmp(ps + q, "CLOSED:", 7) == 0) {
            kind = int(OrgPlanningKind::Closed);
            wordLen = 7;
        }
        if (kind < 0)
            break;
        qsizetype t = q + wordLen;
        while (t < pl.length && isBlank(ps[t]))
            ++t;
        const qsizetype te = timestampEnd(ps, t, pl.length);
        if (te < 0)
            break;
        // The first item of a kind wins and a repeated one is only stepped over. For `  SCHEDULED:
        // <2026-03-05 Thu>`, relative to the line's start, item is {2, 27} with the word and
        // timestamp is {13, 16} without it.
        if (h.planning[kind].item.isNull()) {
            h.planning[kind].item = OrgRange{pl.start + q, te - q};
            h.planning[kind].timestamp = OrgRange{pl.start + t, te - t};
        }
        any = true;
        q = te;
        while (q < pl.length && isBlank(ps[q]))
            ++q;
    }
    // A planning word without a timestamp does not make a planning line. Returning the same line
    // lets readDrawer examine it next, and otherwise it belongs to the body.
    if (!any)
        return next;
    h.planningLine = next;
    ++x.structure;
    if (indent > 0)
        ++x.indentedStructure;
    return next + 1;
}

int OrgDocumentParser::drawerEndIn(int from, int to) const
{
    // Callers pass the next heading's line, or the line count, as `to`, so a drawer cannot run
    // into another entry.
    for (int j = from; j < to; ++j) {
        const OrgLine &el = x.lines[size_t(j)];
        qsizetype eb, ee;
        trimmed(base + el.start, el.length, eb, ee);
        if (equalsNoCase(base + el.start + eb, ee - eb, ":END:"))
            return j;
    }
    return -1;
}

void OrgDocumentParser::readProperties(int begin, int end, std::vector<OrgProperty> &out) const
{
    // Both delimiter lines are left out. Lines that are not properties are passed over, and
    // duplicate keys are kept in file order.
    for (int j = begin + 1; j < end; ++j) {
        OrgProperty prop;
        if (parsePropertyLine(base, x.lines[size_t(j)], j, prop))
            out.push_back(prop);
    }
}

int OrgDocumentParser::readDrawer(OrgHeading &h, int next)
{
    if (next >= h.bodyEnd)
        return next;
    const OrgLine &dl = x.lines[size_t(next)];
    qsizetype b, e;
    trimmed(base + dl.start, dl.length, b, e);
    if (!equalsNoCase(base + dl.start + b, e - b, ":PROPERTIES:"))
        return next;
    const int end = drawerEndIn(next + 1, h.bodyEnd);
    // A drawer that is never closed is not a drawer: its lines stay in the body.
    if (end < 0)
        return next;
    h.drawerBegin = next;
    h.drawerEnd = end;
    // Taken before reading, so that the difference below is the count. The heading's properties
    // are contiguous because headings are read one at a time.
    h.firstProperty = int(x.properties.size());
    readProperties(next, end, x.properties);
    h.propertyCount = int(x.properties.size()) - h.firstProperty;
    ++x.structure;
    if (b > 0)
        ++x.indentedStructure;
    return end + 1;
}

void OrgDocumentParser::readFileDrawer()
{
    for (int i = 0; i < x.firstHeadingLine; ++i) {
        const OrgLine &line = x.lines[size_t(i)];
        qsizetype b, e;
        trimmed(base + line.start, line.length, b, e);
        // Blank lines and lines starting with `#` may come before the drawer; other text ends the
        // search.
        if (b == e || base[line.start + b] == '#')
            continue;
        if (!equalsNoCase(base + line.start + b, e - b, ":PROPERTIES:"))
            return;
        const int end = drawerEndIn(i + 1, x.firstHeadingLine);
        // Without an `:END:` before the first heading both bounds stay -1, and no later line is
        // tried.
        if (end >= 0) {
            x.fileDrawerBegin = i;
            x.fileDrawerEnd = end;
            readProperties(i, end, x.fileProperties);
        }
        return;
    }
}
