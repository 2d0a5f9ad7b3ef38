#include "halvornd/org/OrgDocument.h"

#include "halvornd/org/OrgChars.h"
#include "halvornd/org/OrgEdit.h"

#include <algorithm>
#include <cstring>

struct OrgDocument::Data
{
    QByteArray bytes;
    OrgKeywords configured; // as given; the file's own are added to `keywords`
    OrgKeywords keywords;
    bool bom = false;
    bool crlf = false;
    bool endsWithTerminator = true;
    std::vector<OrgLine> lines;
    std::vector<OrgHeading> headings;
    std::vector<OrgProperty> properties;
    std::vector<OrgRange> tagRanges;
    std::vector<OrgRange> cookieRanges;
    std::vector<OrgFileKeyword> fileKeywords;
    std::vector<OrgProperty> fileProperties;
    int fileDrawerBegin = -1;
    int fileDrawerEnd = -1;
    int firstHeadingLine = 0;
    int indentedStructure = 0;
    int structure = 0;
};

namespace {

using OrgChars::isBlank;
using OrgChars::isDigit;

// Tag characters: [[:alnum:]_@#%], where any byte of a multi-byte UTF-8
// sequence counts as a letter.
inline bool isTagChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80
           || c == '_' || c == '@' || c == '#' || c == '%';
}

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
    const char *s = base + line.start;
    qsizetype b, e;
    trimmed(s, line.length, b, e);
    if (b >= e || s[b] != ':')
        return false;
    qsizetype k = b + 1;
    while (k < e && s[k] != ':' && !isBlank(s[k]))
        ++k;
    if (k >= e || s[k] != ':' || k == b + 1)
        return false;
    out.line = index;
    out.key = OrgRange{line.start + b + 1, k - b - 1};
    out.keyEnd = line.start + k + 1;
    qsizetype v = k + 1;
    while (v < e && isBlank(s[v]))
        ++v;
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
    const void *hit = std::memchr(s + p + 1, close, size_t(n - p - 1));
    if (!hit)
        return -1;
    qsizetype end = static_cast<const char *>(hit) - s + 1;
    if (end + 2 < n && s[end] == '-' && s[end + 1] == '-' && s[end + 2] == s[p]) {
        const void *hit2 = std::memchr(s + end + 3, close, size_t(n - end - 3));
        if (hit2)
            end = static_cast<const char *>(hit2) - s + 1;
    }
    return end;
}

} // namespace

OrgDocument::OrgDocument()
    : OrgDocument(QByteArray())
{
}

OrgDocument::OrgDocument(const QByteArray &bytes, const OrgKeywords &keywords)
{
    auto data = std::make_shared<Data>();
    Data &x = *data;
    x.bytes = bytes;
    x.configured = keywords;
    x.keywords = keywords;
    const char *base = x.bytes.constData();
    const qsizetype size = x.bytes.size();

    // Lines.
    qsizetype pos = 0;
    if (size >= 3 && std::memcmp(base, "\xEF\xBB\xBF", 3) == 0) {
        x.bom = true;
        pos = 3;
    }
    {
        // Exact sizes up front: no regrowth while indexing large files.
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
    bool sawTerminator = false;
    while (pos < size) {
        const void *nl = std::memchr(base + pos, '\n', size_t(size - pos));
        OrgLine line;
        line.start = pos;
        if (!nl) {
            line.length = qint32(size - pos);
            line.terminator = 0;
            x.lines.push_back(line);
            break;
        }
        const qsizetype at = static_cast<const char *>(nl) - base;
        if (at > pos && base[at - 1] == '\r') {
            line.length = qint32(at - 1 - pos);
            line.terminator = 2;
        } else {
            line.length = qint32(at - pos);
            line.terminator = 1;
        }
        if (!sawTerminator) {
            sawTerminator = true;
            x.crlf = line.terminator == 2;
        }
        x.lines.push_back(line);
        pos = at + 1;
    }
    x.endsWithTerminator = x.lines.empty() || x.lines.back().terminator != 0;
    const int lineCount = int(x.lines.size());

    // File keywords (and the file's own TODO keywords) first: they decide
    // which words are keywords in headings.
    for (int i = 0; i < lineCount; ++i) {
        const OrgLine &line = x.lines[size_t(i)];
        const char *s = base + line.start;
        qsizetype b = 0;
        while (b < line.length && isBlank(s[b]))
            ++b;
        if (b + 2 >= line.length || s[b] != '#' || s[b + 1] != '+')
            continue;
        qsizetype k = b + 2;
        while (k < line.length && s[k] != ':' && !isBlank(s[k]))
            ++k;
        if (k >= line.length || s[k] != ':' || k == b + 2)
            continue;
        OrgFileKeyword kw;
        kw.line = i;
        kw.key = OrgRange{line.start + b + 2, k - b - 2};
        qsizetype v = k + 1, e = line.length;
        while (v < e && isBlank(s[v]))
            ++v;
        while (e > v && isBlank(s[e - 1]))
            --e;
        kw.value = OrgRange{line.start + v, e - v};
        x.fileKeywords.push_back(kw);
        const char *key = s + b + 2;
        const qsizetype keyLen = k - b - 2;
        if (equalsNoCase(key, keyLen, "TODO") || equalsNoCase(key, keyLen, "SEQ_TODO")
            || equalsNoCase(key, keyLen, "TYP_TODO"))
            x.keywords.addFileLine(QByteArrayView(s + v, e - v));
    }

    // Headings: outline structure.
    std::vector<int> stack;
    x.firstHeadingLine = lineCount;
    for (int i = 0; i < lineCount; ++i) {
        const OrgLine &line = x.lines[size_t(i)];
        const char *s = base + line.start;
        if (line.length < 2 || s[0] != '*')
            continue;
        qsizetype stars = 1;
        while (stars < line.length && s[stars] == '*')
            ++stars;
        if (stars >= line.length || !isBlank(s[stars]))
            continue;
        OrgHeading h;
        h.line = i;
        h.level = int(stars);
        while (!stack.empty() && x.headings[size_t(stack.back())].level >= h.level) {
            x.headings[size_t(stack.back())].subtreeEnd = i;
            stack.pop_back();
        }
        h.parent = stack.empty() ? -1 : stack.back();
        if (!x.headings.empty())
            x.headings.back().bodyEnd = i;
        else
            x.firstHeadingLine = i;
        stack.push_back(int(x.headings.size()));
        x.headings.push_back(h);
    }
    for (int idx : stack)
        x.headings[size_t(idx)].subtreeEnd = lineCount;
    if (!x.headings.empty())
        x.headings.back().bodyEnd = lineCount;

    // Headings: the heading line, planning line and property drawer.
    for (OrgHeading &h : x.headings) {
        const OrgLine &line = x.lines[size_t(h.line)];
        const char *s = base + line.start;
        const qsizetype n = line.length;
        qsizetype textStart = h.level;
        while (textStart < n && isBlank(s[textStart]))
            ++textStart;
        qsizetype e = n;
        while (e > textStart && isBlank(s[e - 1]))
            --e;

        // Tags at the end of the line.
        qsizetype titleLimit = e;
        if (e > textStart && s[e - 1] == ':') {
            qsizetype t = e;
            bool hasTagChar = false;
            while (t > textStart && (isTagChar(s[t - 1]) || s[t - 1] == ':')) {
                hasTagChar = hasTagChar || s[t - 1] != ':';
                --t;
            }
            if (s[t] == ':' && hasTagChar && e - t >= 3 && (t == textStart || isBlank(s[t - 1]))) {
                h.tags = OrgRange{line.start + t, e - t};
                h.firstTag = int(x.tagRanges.size());
                qsizetype a = t + 1;
                while (a < e) {
                    qsizetype b = a;
                    while (b < e && s[b] != ':')
                        ++b;
                    if (b > a) {
                        x.tagRanges.push_back(OrgRange{line.start + a, b - a});
                        ++h.tagCount;
                    }
                    a = b + 1;
                }
                titleLimit = t;
                while (titleLimit > textStart && isBlank(s[titleLimit - 1]))
                    --titleLimit;
            }
        }

        // Keyword.
        qsizetype p = textStart;
        qsizetype afterPrefix = textStart; // end of keyword/priority, where an empty title sits
        {
            qsizetype w = p;
            while (w < titleLimit && !isBlank(s[w]))
                ++w;
            if (w > p && (w == n || isBlank(s[w]))) {
                const QByteArrayView word(s + p, w - p);
                const int k = x.keywords.indexOf(word);
                if (k >= 0) {
                    h.keyword = OrgRange{line.start + p, w - p};
                    h.done = x.keywords.isDone(word);
                    afterPrefix = w;
                    p = w;
                    while (p < titleLimit && isBlank(s[p]))
                        ++p;
                }
            }
        }
        // Priority cookie.
        if (p + 3 < n && s[p] == '[' && s[p + 1] == '#' && s[p + 3] == ']'
            && (p + 4 == n || isBlank(s[p + 4])) && p + 4 <= titleLimit) {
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
        if (p < titleLimit) {
            h.title = OrgRange{line.start + p, titleLimit - p};
        } else {
            const qsizetype at = (h.keyword.isNull() && h.priority.isNull()) ? std::min(p, titleLimit) : afterPrefix;
            h.title = OrgRange{line.start + at, 0};
        }

        // Statistics cookies inside the title.
        h.firstCookie = int(x.cookieRanges.size());
        for (qsizetype c = p; c < titleLimit; ++c) {
            if (s[c] != '[')
                continue;
            qsizetype d = c + 1;
            while (d < titleLimit && isDigit(s[d]))
                ++d;
            if (d >= titleLimit)
                break;
            if (s[d] == '%') {
                ++d;
            } else if (s[d] == '/') {
                ++d;
                while (d < titleLimit && isDigit(s[d]))
                    ++d;
            } else {
                continue;
            }
            if (d < titleLimit && s[d] == ']') {
                x.cookieRanges.push_back(OrgRange{line.start + c, d + 1 - c});
                ++h.cookieCount;
                c = d;
            }
        }

        // Planning line.
        int next = h.line + 1;
        if (next < h.bodyEnd) {
            const OrgLine &pl = x.lines[size_t(next)];
            const char *ps = base + pl.start;
            qsizetype q = 0;
            while (q < pl.length && isBlank(ps[q]))
                ++q;
            const qsizetype indent = q;
            bool any = false;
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
                if (h.planning[kind].item.isNull()) {
                    h.planning[kind].item = OrgRange{pl.start + q, te - q};
                    h.planning[kind].timestamp = OrgRange{pl.start + t, te - t};
                }
                any = true;
                q = te;
                while (q < pl.length && isBlank(ps[q]))
                    ++q;
            }
            if (any) {
                h.planningLine = next;
                ++next;
                ++x.structure;
                if (indent > 0)
                    ++x.indentedStructure;
            }
        }

        // Property drawer.
        if (next < h.bodyEnd) {
            const OrgLine &dl = x.lines[size_t(next)];
            qsizetype b, e2;
            trimmed(base + dl.start, dl.length, b, e2);
            if (equalsNoCase(base + dl.start + b, e2 - b, ":PROPERTIES:")) {
                for (int j = next + 1; j < h.bodyEnd; ++j) {
                    const OrgLine &el = x.lines[size_t(j)];
                    qsizetype eb, ee;
                    trimmed(base + el.start, el.length, eb, ee);
                    if (equalsNoCase(base + el.start + eb, ee - eb, ":END:")) {
                        h.drawerBegin = next;
                        h.drawerEnd = j;
                        break;
                    }
                }
                if (h.drawerBegin >= 0) {
                    h.firstProperty = int(x.properties.size());
                    for (int j = h.drawerBegin + 1; j < h.drawerEnd; ++j) {
                        OrgProperty prop;
                        if (parsePropertyLine(base, x.lines[size_t(j)], j, prop)) {
                            x.properties.push_back(prop);
                            ++h.propertyCount;
                        }
                    }
                    ++x.structure;
                    if (b > 0)
                        ++x.indentedStructure;
                    next = h.drawerEnd + 1;
                }
            }
        }
        h.bodyBegin = std::min(next, h.bodyEnd);
    }

    // A property drawer before the first heading, after comments and keywords only.
    for (int i = 0; i < x.firstHeadingLine; ++i) {
        const OrgLine &line = x.lines[size_t(i)];
        qsizetype b, e;
        trimmed(base + line.start, line.length, b, e);
        if (b == e || base[line.start + b] == '#')
            continue;
        if (!equalsNoCase(base + line.start + b, e - b, ":PROPERTIES:"))
            break;
        for (int j = i + 1; j < x.firstHeadingLine; ++j) {
            const OrgLine &el = x.lines[size_t(j)];
            qsizetype eb, ee;
            trimmed(base + el.start, el.length, eb, ee);
            if (equalsNoCase(base + el.start + eb, ee - eb, ":END:")) {
                x.fileDrawerBegin = i;
                x.fileDrawerEnd = j;
                break;
            }
        }
        if (x.fileDrawerBegin >= 0)
            for (int j = x.fileDrawerBegin + 1; j < x.fileDrawerEnd; ++j) {
                OrgProperty prop;
                if (parsePropertyLine(base, x.lines[size_t(j)], j, prop))
                    x.fileProperties.push_back(prop);
            }
        break;
    }

    d = std::move(data);
}

OrgDocument OrgDocument::applied(const OrgEdit &edit) const
{
    return OrgDocument(edit.apply(d->bytes), d->configured);
}

const QByteArray &OrgDocument::bytes() const { return d->bytes; }
const OrgKeywords &OrgDocument::keywords() const { return d->keywords; }
bool OrgDocument::hasBom() const { return d->bom; }
bool OrgDocument::usesCrlf() const { return d->crlf; }
QByteArray OrgDocument::lineTerminator() const { return d->crlf ? QByteArray("\r\n") : QByteArray("\n"); }
bool OrgDocument::endsWithTerminator() const { return d->endsWithTerminator; }
const std::vector<OrgLine> &OrgDocument::lines() const { return d->lines; }
int OrgDocument::lineCount() const { return int(d->lines.size()); }

QByteArrayView OrgDocument::lineText(int line) const
{
    const OrgLine &l = d->lines[size_t(line)];
    return QByteArrayView(d->bytes.constData() + l.start, l.length);
}

int OrgDocument::lineAt(qsizetype offset) const
{
    auto it = std::upper_bound(d->lines.begin(), d->lines.end(), offset,
                               [](qsizetype off, const OrgLine &l) { return off < l.start; });
    if (it == d->lines.begin())
        return 0;
    return int(it - d->lines.begin()) - 1;
}

qsizetype OrgDocument::lineStart(int line) const
{
    if (line >= lineCount())
        return d->bytes.size();
    return d->lines[size_t(line)].start;
}

const std::vector<OrgHeading> &OrgDocument::headings() const { return d->headings; }
int OrgDocument::headingCount() const { return int(d->headings.size()); }
const OrgHeading &OrgDocument::heading(int index) const { return d->headings[size_t(index)]; }
int OrgDocument::firstHeadingLine() const { return d->firstHeadingLine; }

int OrgDocument::headingAtLine(int line) const
{
    auto it = std::lower_bound(d->headings.begin(), d->headings.end(), line,
                               [](const OrgHeading &h, int l) { return h.line < l; });
    if (it == d->headings.end() || it->line != line)
        return -1;
    return int(it - d->headings.begin());
}

std::vector<int> OrgDocument::children(int index) const
{
    std::vector<int> out;
    const int count = headingCount();
    int i = index < 0 ? 0 : index + 1;
    const int endLine = index < 0 ? lineCount() : heading(index).subtreeEnd;
    while (i < count && d->headings[size_t(i)].line < endLine) {
        out.push_back(i);
        const int stop = d->headings[size_t(i)].subtreeEnd;
        while (i < count && d->headings[size_t(i)].line < stop)
            ++i;
    }
    return out;
}

OrgRange OrgDocument::headingLineRange(int index) const
{
    const OrgLine &l = d->lines[size_t(heading(index).line)];
    return OrgRange{l.start, l.end() - l.start};
}

OrgRange OrgDocument::subtreeRange(int index) const
{
    const OrgHeading &h = heading(index);
    const qsizetype start = lineStart(h.line);
    return OrgRange{start, lineStart(h.subtreeEnd) - start};
}

OrgRange OrgDocument::bodyRange(int index) const
{
    const OrgHeading &h = heading(index);
    const qsizetype start = lineStart(h.bodyBegin);
    return OrgRange{start, lineStart(h.bodyEnd) - start};
}

QString OrgDocument::keyword(int index) const { return string(heading(index).keyword); }
QString OrgDocument::title(int index) const { return string(heading(index).title); }

QStringList OrgDocument::tags(int index) const
{
    QStringList out;
    for (const OrgRange &r : tagRanges(index))
        out << string(r);
    return out;
}

std::span<const OrgRange> OrgDocument::tagRanges(int index) const
{
    const OrgHeading &h = heading(index);
    return std::span<const OrgRange>(d->tagRanges.data() + h.firstTag, size_t(h.tagCount));
}

std::span<const OrgRange> OrgDocument::cookieRanges(int index) const
{
    const OrgHeading &h = heading(index);
    return std::span<const OrgRange>(d->cookieRanges.data() + h.firstCookie, size_t(h.cookieCount));
}

std::optional<QString> OrgDocument::planningTimestamp(int index, OrgPlanningKind kind) const
{
    const OrgPlanningItem &item = heading(index).planningItem(kind);
    if (item.item.isNull())
        return std::nullopt;
    return string(item.timestamp);
}

std::span<const OrgProperty> OrgDocument::properties(int index) const
{
    const OrgHeading &h = heading(index);
    return std::span<const OrgProperty>(d->properties.data() + h.firstProperty, size_t(h.propertyCount));
}

const OrgProperty *OrgDocument::property(int index, QByteArrayView key) const
{
    for (const OrgProperty &p : properties(index))
        if (view(p.key).compare(key, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

std::optional<QString> OrgDocument::propertyValue(int index, QByteArrayView key) const
{
    const OrgProperty *p = property(index, key);
    if (!p)
        return std::nullopt;
    return string(p->value);
}

std::span<const OrgFileKeyword> OrgDocument::fileKeywords() const
{
    return std::span<const OrgFileKeyword>(d->fileKeywords.data(), d->fileKeywords.size());
}

std::optional<QString> OrgDocument::fileKeyword(QByteArrayView key) const
{
    for (const OrgFileKeyword &kw : d->fileKeywords)
        if (view(kw.key).compare(key, Qt::CaseInsensitive) == 0)
            return string(kw.value);
    return std::nullopt;
}

std::span<const OrgProperty> OrgDocument::fileProperties() const
{
    return std::span<const OrgProperty>(d->fileProperties.data(), d->fileProperties.size());
}

int OrgDocument::fileDrawerBegin() const { return d->fileDrawerBegin; }
int OrgDocument::fileDrawerEnd() const { return d->fileDrawerEnd; }
int OrgDocument::indentedStructureLines() const { return d->indentedStructure; }
int OrgDocument::structureLines() const { return d->structure; }

QByteArrayView OrgDocument::view(OrgRange range) const
{
    if (range.isNull())
        return QByteArrayView();
    return QByteArrayView(d->bytes.constData() + range.start, range.length);
}

QByteArray OrgDocument::text(OrgRange range) const
{
    return view(range).toByteArray();
}

QString OrgDocument::string(OrgRange range) const
{
    if (range.isEmpty())
        return QString();
    return QString::fromUtf8(d->bytes.constData() + range.start, range.length);
}
