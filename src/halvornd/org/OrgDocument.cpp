/*
 * Answers questions about one org file from an index that is built once, in the constructor, and
 * afterwards shared as const data between copies. The index holds byte offsets instead of copied
 * text, so view, text and string cut the wanted piece out of the bytes on demand. Tags, cookies
 * and properties of the headings sit in flat vectors, and a heading holds its first position and
 * count there. Callers pass heading indexes below headingCount(). A change goes through applied,
 * which parses the whole new text, so indexes and ranges taken earlier fit the old document only.
 */
#include "halvornd/org/OrgDocument.h"

#include "halvornd/org/OrgDocumentData.h"
#include "halvornd/org/OrgDocumentParser.h"
#include "halvornd/org/OrgEdit.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// As a function-local static the counter is set up on first use, thread-safely, so a document
// built during static initialisation already finds it ready.
std::atomic<quint64> &orgDocumentBytesParsed()
{
    static std::atomic<quint64> count{0};
    return count;
}

} // namespace

// Delegating gives an empty document its own data object too; the accessors dereference d without
// a test.
OrgDocument::OrgDocument()
    : OrgDocument(QByteArray())
{
}

OrgDocument::OrgDocument(const QByteArray &bytes, const OrgKeywords &keywords)
{
    auto data = std::make_shared<OrgDocumentData>();
    data->bytes = bytes;
    data->configured = keywords;
    data->keywords = keywords;
    // The bytes must be in place before this line, because the parser takes their raw pointer and
    // size when it is constructed. It replaces keywords only if it ends up with declared words.
    OrgDocumentParser(*data).run();
    // Relaxed order is enough for a plain tally: no other data is published through it.
    orgDocumentBytesParsed().fetch_add(quint64(bytes.size()), std::memory_order_relaxed);
    d = std::move(data);
}

quint64 OrgDocument::bytesParsed()
{
    return orgDocumentBytesParsed().load(std::memory_order_relaxed);
}

OrgDocument OrgDocument::applied(const OrgEdit &edit) const
{
    return OrgDocument(edit.apply(d->bytes), d->configured);
}

const QByteArray &OrgDocument::bytes() const { return d->bytes; }
const OrgKeywords &OrgDocument::keywords() const { return d->keywords; }
const OrgKeywords &OrgDocument::configuredKeywords() const { return d->configured; }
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
    // A normal case, not only a guard: subtreeEnd and bodyEnd are exclusive and equal lineCount()
    // for the last heading, so its ranges end at the file size.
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
    // Binary search works because buildOutline appends headings in line order.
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
    // An empty body has bodyBegin equal to bodyEnd and gives a zero-length range that still marks
    // where body text would go.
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
    // The parser sets item and timestamp together, so testing item tells whether this kind is
    // present.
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
    // With duplicate keys the first one wins. The pointer leads into the shared data and is valid
    // while a document holding that data lives.
    for (const OrgProperty &p : properties(index))
        if (view(p.key).compare(key, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

std::optional<QString> OrgDocument::propertyValue(int index, QByteArrayView key) const
{
    const OrgProperty *p = property(index, key);
    // An absent key gives nullopt, while a key without a value gives an empty string.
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

// The view does not own its bytes and must not outlive the documents sharing them.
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
