/*
 * Turns a requested change to a heading, its body or its subtree into splices measured against the
 * document passed in; applying them is left to the caller. Heading-line changes use the byte
 * ranges recorded in the document, while body and subtree changes work on whole lines through the
 * OrgLines helpers. Inserting or moving a subtree first resolves the insert point to a line and a
 * level, then shifts the text's headings to that level. Many of the functions compare with the
 * current text first, so that asking for what is already there gives an empty edit.
 */
#include "halvornd/org/OrgEditor.h"

#include "orgtext/OrgChars.h"
#include "halvornd/org/OrgLines.h"
#include "halvornd/org/OrgPlanningLine.h"
#include "halvornd/org/OrgPropertyDrawer.h"
#include "halvornd/org/OrgSanitizer.h"
#include "platform/StatisticsCookie.h"

#include <algorithm>
#include <atomic>

namespace {

using OrgChars::isBlank;

// Counts the leading stars and insists on a blank after them: "** A" gives 2, while "**bold**" and
// a lone "**" give 0, meaning no heading.
int headingLevelOf(const QByteArray &line)
{
    qsizetype n = 0;
    while (n < line.size() && line[n] == '*')
        ++n;
    if (n == 0 || n >= line.size() || !isBlank(line[n]))
        return 0;
    return int(n);
}

} // namespace

namespace {
// Atomic, so one thread may set the default while another builds an editor. An editor copies the
// value when it is constructed, so a later change does not reach existing ones.
std::atomic<int> configuredIndent{int(OrgEditor::Indent::Auto)};
}

OrgEditor::Indent OrgEditor::defaultIndent()
{
    return Indent(configuredIndent.load());
}

void OrgEditor::setDefaultIndent(Indent indent)
{
    configuredIndent.store(int(indent));
}

OrgEditor::Indent OrgEditor::indentFromName(const QString &name)
{
    if (name == QLatin1String("none"))
        return Indent::None;
    if (name == QLatin1String("heading"))
        return Indent::Heading;
    return Indent::Auto;
}

QByteArray OrgEditor::structureIndent(const OrgDocument &doc, int h) const
{
    const int level = doc.heading(h).level;
    switch (m_indent) {
    case Indent::None:
        return QByteArray();
    case Indent::Heading:
        return QByteArray(level + 1, ' ');
    case Indent::Auto:
        // More than half must be indented: with 4 structure lines, 2 indented ones give 4 > 4 and
        // column 0, while 3 give 6 > 4 and the indentation. A file with no such lines gets column
        // 0.
        if (doc.structureLines() > 0 && doc.indentedStructureLines() * 2 > doc.structureLines())
            return QByteArray(level + 1, ' ');
        return QByteArray();
    }
    return QByteArray();
}

OrgEdit OrgEditor::setKeyword(const OrgDocument &doc, int h, const QString &keyword) const
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    const QByteArray kw = keyword.toUtf8();
    const char *s = doc.bytes().constData();
    if (!hd.keyword.isNull()) {
        if (kw.isEmpty()) {
            const qsizetype contentEnd = doc.lines()[size_t(hd.line)].contentEnd();
            qsizetype e = hd.keyword.end();
            while (e < contentEnd && isBlank(s[e]))
                ++e;
            // At the end of the line only the blank a keyword needs after it goes with it.
            if (e == contentEnd)
                e = std::min(hd.keyword.end() + 1, contentEnd);
            edit.add(hd.keyword.start, e - hd.keyword.start, QByteArray());
        } else if (doc.view(hd.keyword) != kw) {
            // Only the word itself is replaced; the blanks on both sides stay as they were.
            edit.add(hd.keyword.start, hd.keyword.length, kw);
        }
        return edit;
    }
    if (kw.isEmpty())
        return edit;
    const qsizetype at = OrgLines::headingTextStart(doc, hd);
    // Org reads a keyword only with a blank after it, also at the end of the line.
    edit.add(at, 0, kw + ' ');
    return edit;
}

OrgEdit OrgEditor::setTitle(const OrgDocument &doc, int h, const QString &title) const
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    const QByteArray t = title.toUtf8();
    if (!hd.title.isEmpty()) {
        if (doc.view(hd.title) == t)
            return edit;
        if (t.isEmpty()) {
            // Drop the blanks before the title too.
            const char *s = doc.bytes().constData();
            qsizetype from = hd.title.start;
            // The walk back stops after the first blank behind the stars, because stars without a
            // blank are no heading. For "** A" at offset 0 the floor is 3, so "** " survives.
            const qsizetype floor = doc.lineStart(hd.line) + hd.level + 1;
            while (from > floor && isBlank(s[from - 1]))
                --from;
            edit.add(from, hd.title.end() - from, QByteArray());
            return edit;
        }
        edit.add(hd.title.start, hd.title.length, t);
        return edit;
    }
    if (t.isEmpty())
        return edit;
    const char *s = doc.bytes().constData();
    // An empty title range still has a start, and that is where the new title goes.
    const qsizetype at = hd.title.start;
    const qsizetype contentEnd = doc.lines()[size_t(hd.line)].contentEnd();
    QByteArray ins;
    // A blank is added only on a side that lacks one, which keeps the title apart from its
    // neighbours without doubling existing blanks. Reading `at - 1` relies on the title starting
    // after at least one star.
    if (!isBlank(s[at - 1]))
        ins += ' ';
    ins += t;
    if (at < contentEnd && !isBlank(s[at]))
        ins += ' ';
    edit.add(at, 0, ins);
    return edit;
}

OrgEdit OrgEditor::setPriority(const OrgDocument &doc, int h, char priority) const
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    const char *s = doc.bytes().constData();
    const qsizetype contentEnd = doc.lines()[size_t(hd.line)].contentEnd();
    if (!hd.priority.isNull()) {
        if (priority == 0) {
            // The blanks after the cookie go with it, so "* [#A] Buy" becomes "* Buy".
            qsizetype e = hd.priority.end();
            while (e < contentEnd && isBlank(s[e]))
                ++e;
            edit.add(hd.priority.start, e - hd.priority.start, QByteArray());
        } else if (hd.priorityValue != priority) {
            // In "[#A]" the letter sits at index 2, so a changed priority touches a single byte.
            edit.add(hd.priority.start + 2, 1, QByteArray(1, priority));
        }
        return edit;
    }
    if (priority == 0)
        return edit;
    const QByteArray cookie = QByteArray("[#") + priority + ']';
    // The cookie belongs between keyword and title, so the place depends on which of them exist:
    // before the title, else behind the keyword, else where the heading text starts.
    if (!hd.title.isEmpty()) {
        edit.add(hd.title.start, 0, cookie + ' ');
    } else if (!hd.keyword.isNull()) {
        edit.add(hd.keyword.end(), 0, ' ' + cookie);
    } else {
        const qsizetype at = OrgLines::headingTextStart(doc, hd);
        // The trailing blank is needed only when something still follows on the line.
        edit.add(at, 0, at < contentEnd ? cookie + ' ' : cookie);
    }
    return edit;
}

OrgEdit OrgEditor::setTags(const OrgDocument &doc, int h, const QStringList &tags) const
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    const char *s = doc.bytes().constData();
    const qsizetype floor = doc.lineStart(hd.line) + hd.level;
    QByteArray joined;
    // Tags a and b become ":a:b:". An empty list leaves `joined` empty, which the code below takes
    // as the request to clear.
    if (!tags.isEmpty())
        joined = ':' + tags.join(u':').toUtf8() + ':';
    if (!hd.tags.isNull()) {
        if (joined.isEmpty()) {
            qsizetype from = hd.tags.start;
            while (from > floor && isBlank(s[from - 1]))
                --from;
            edit.add(from, hd.tags.end() - from, QByteArray());
        } else if (doc.view(hd.tags) != joined) {
            // Existing tags are replaced in place, so the blanks that align them stay untouched.
            edit.add(hd.tags.start, hd.tags.length, joined);
        }
        return edit;
    }
    if (joined.isEmpty())
        return edit;
    const qsizetype at = OrgLines::trimmedEnd(doc, hd.line, floor);
    edit.add(at, 0, ' ' + joined);
    return edit;
}

OrgEdit OrgEditor::setCookie(const OrgDocument &doc, int h, int cookie, const QString &text) const
{
    OrgEdit edit;
    const auto cookies = doc.cookieRanges(h);
    // An index without a matching cookie gives an empty edit, the same result as an unchanged
    // cookie.
    if (cookie < 0 || size_t(cookie) >= cookies.size())
        return edit;
    const OrgRange r = cookies[size_t(cookie)];
    const QByteArray t = text.toUtf8();
    if (doc.view(r) != t)
        edit.add(r.start, r.length, t);
    return edit;
}

QByteArray OrgEditor::cookieText(QByteArrayView cookie, int done, int total)
{
    return StatisticsCookie::text(cookie, done, total);
}

OrgEdit OrgEditor::refreshCookies(const OrgDocument &doc, int h) const
{
    OrgEdit edit;
    const auto cookies = doc.cookieRanges(h);
    if (cookies.empty())
        return edit;
    int done = 0;
    int total = 0;
    for (int child : doc.children(h)) {
        const OrgHeading &c = doc.heading(child);
        if (c.keyword.isNull())
            continue;
        ++total;
        if (c.done)
            ++done;
    }
    // Each cookie is rendered from its own current text, so a fraction and a percentage in one
    // title both keep their form.
    for (const OrgRange &r : cookies) {
        const QByteArray text = cookieText(doc.view(r), done, total);
        if (doc.view(r) != text)
            edit.add(r.start, r.length, text);
    }
    return edit;
}

OrgEdit OrgEditor::setPlanning(const OrgDocument &doc, int h, OrgPlanningKind kind, const QByteArray &timestamp) const
{
    return setPlanning(doc, h, {qMakePair(kind, timestamp)});
}

OrgEdit OrgEditor::setPlanning(const OrgDocument &doc, int h,
                               const QList<QPair<OrgPlanningKind, QByteArray>> &items) const
{
    // The indentation is worked out here from this editor's setting; the helper just receives the
    // finished blanks.
    return OrgPlanningLine::set(doc, h, items, structureIndent(doc, h));
}

OrgEdit OrgEditor::setProperty(const OrgDocument &doc, int h, const QByteArray &key, const QByteArray &value) const
{
    return setProperties(doc, h, {qMakePair(key, value)});
}

OrgEdit OrgEditor::removeProperty(const OrgDocument &doc, int h, const QByteArray &key) const
{
    // Removal is an empty value in the list, so it takes the same path as setting a property.
    return setProperties(doc, h, {qMakePair(key, QByteArray())});
}

OrgEdit OrgEditor::setProperties(const OrgDocument &doc, int h,
                                 const QList<QPair<QByteArray, QByteArray>> &properties) const
{
    return OrgPropertyDrawer::set(doc, h, properties, structureIndent(doc, h));
}

OrgEdit OrgEditor::appendBody(const OrgDocument &doc, int h, const QString &text) const
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    const QByteArray body = OrgSanitizer::bodyText(text, "\n");
    // Text that is blank after sanitising must not leave a stray empty line in the file.
    if (body.trimmed().isEmpty())
        return edit;
    QList<QByteArray> lines = OrgLines::splitLines(body + '\n');
    int lastText = -1;
    for (int i = hd.bodyBegin; i < hd.bodyEnd; ++i)
        if (!doc.lineText(i).trimmed().isEmpty())
            lastText = i;
    if (lastText < 0) {
        OrgLines::insertLines(edit, doc, hd.bodyBegin, lines);
        return edit;
    }
    // This empty entry becomes the separating line between the old text and the new paragraph.
    lines.prepend(QByteArray());
    OrgLines::insertLines(edit, doc, lastText + 1, lines);
    return edit;
}

OrgEdit OrgEditor::setBody(const OrgDocument &doc, int h, const QString &text) const
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    // Stays -1 when the body has no text; the new lines are then inserted at the body's start,
    // ahead of any blank lines.
    int lastText = -1;
    for (int i = hd.bodyBegin; i < hd.bodyEnd; ++i)
        if (!doc.lineText(i).trimmed().isEmpty())
            lastText = i;
    const QByteArray body = OrgSanitizer::bodyText(text, "\n");
    QList<QByteArray> lines;
    if (!body.trimmed().isEmpty())
        lines = OrgLines::splitLines(body + '\n');
    if (lastText < 0) {
        OrgLines::insertLines(edit, doc, hd.bodyBegin, lines);
        return edit;
    }
    // Unchanged text: no splice.
    QList<QByteArray> current;
    // Stops at the last line with text, so trailing blank lines do not make an equal body look
    // different.
    for (int i = hd.bodyBegin; i <= lastText; ++i)
        current << doc.lineText(i).toByteArray();
    if (current == lines)
        return edit;
    if (lines.isEmpty()) {
        OrgLines::removeLines(edit, doc, hd.bodyBegin, lastText + 1);
        return edit;
    }
    const QByteArray eol = doc.lineTerminator();
    QByteArray joined = lines.join(eol);
    const OrgLine &last = doc.lines()[size_t(lastText)];
    const qsizetype from = doc.lineStart(hd.bodyBegin);
    // The splice ends before the last line's terminator, which therefore stays in the file. That
    // is why `joined` has terminators between its lines but none at its end.
    edit.add(from, last.contentEnd() - from, joined);
    return edit;
}

// Reads the heading without checking the index, so the point must be valid for every kind except
// the two file-wide ones.
int OrgEditor::levelAt(const OrgDocument &doc, InsertPoint point)
{
    switch (point.where) {
    case InsertPoint::EndOfFile:
    case InsertPoint::FirstTopLevel:
        return 1;
    case InsertPoint::FirstChild:
    case InsertPoint::LastChild:
        return doc.heading(point.heading).level + 1;
    case InsertPoint::AfterSubtree:
    case InsertPoint::BeforeHeading:
        return doc.heading(point.heading).level;
    }
    return 1;
}

namespace {

// Gives the line in the current document before which the text goes. LastChild and AfterSubtree
// share a line and differ only in level: for a level 2 heading, levelAt gives 3 and 2.
int insertLine(const OrgDocument &doc, OrgEditor::InsertPoint point)
{
    using P = OrgEditor::InsertPoint;
    switch (point.where) {
    case P::EndOfFile:
        return doc.lineCount();
    case P::FirstTopLevel:
        return doc.firstHeadingLine();
    case P::FirstChild:
        return doc.heading(point.heading).bodyEnd;
    case P::LastChild:
    case P::AfterSubtree:
        return doc.heading(point.heading).subtreeEnd;
    case P::BeforeHeading:
        return doc.heading(point.heading).line;
    }
    return doc.lineCount();
}

// File-wide points ignore `heading`, so its default of -1 is fine there. The other kinds index the
// document with it, so this check has to come before insertLine and levelAt.
bool validPoint(const OrgDocument &doc, OrgEditor::InsertPoint point)
{
    if (point.where == OrgEditor::InsertPoint::EndOfFile || point.where == OrgEditor::InsertPoint::FirstTopLevel)
        return true;
    return point.heading >= 0 && point.heading < doc.headingCount();
}

} // namespace

int OrgEditor::insertionLine(const OrgDocument &doc, InsertPoint point)
{
    return validPoint(doc, point) ? insertLine(doc, point) : -1;
}

QByteArray OrgEditor::relevel(const QByteArray &subtree, int level)
{
    if (level < 1)
        level = 1;
    // The first heading fixes the shift for the whole text, which keeps the nesting: levels 1 and
    // 2 moved to level 3 become 3 and 4. Lines before that heading pass through unchanged.
    int diff = 0;
    bool first = true;
    QByteArray out;
    out.reserve(subtree.size() + 64);
    qsizetype pos = 0;
    while (pos < subtree.size()) {
        qsizetype nl = subtree.indexOf('\n', pos);
        const qsizetype end = nl < 0 ? subtree.size() : nl + 1;
        const QByteArray line = subtree.mid(pos, end - pos);
        const int lv = headingLevelOf(line);
        if (lv > 0) {
            if (first) {
                diff = level - lv;
                first = false;
            }
            if (diff > 0) {
                out += QByteArray(diff, '*');
                out += line;
            } else if (diff < 0) {
                // Each heading keeps at least one star, or it would turn into body text. With
                // levels 3 and 1 moved to level 1 the shift is -2, but the second heading drops
                // min(2, 0) = 0 stars.
                const int drop = std::min(-diff, lv - 1);
                out += line.mid(drop);
            } else {
                out += line;
            }
        } else {
            out += line;
        }
        pos = end;
    }
    return out;
}

QByteArray OrgEditor::extractSubtree(const OrgDocument &doc, int h, int level)
{
    QByteArray text = doc.text(doc.subtreeRange(h));
    // Only a subtree at the end of the file can lack the final newline; without one, text placed
    // after it would join its last line.
    if (!text.endsWith('\n'))
        text += doc.lineTerminator();
    return relevel(text, level);
}

OrgEdit OrgEditor::insertSubtree(const OrgDocument &doc, InsertPoint point, const QByteArray &subtree) const
{
    OrgEdit edit;
    if (!validPoint(doc, point) || subtree.isEmpty())
        return edit;
    const QByteArray text = relevel(subtree, levelAt(doc, point));
    OrgLines::insertLines(edit, doc, insertLine(doc, point), OrgLines::splitLines(text));
    return edit;
}

OrgEdit OrgEditor::removeSubtree(const OrgDocument &doc, int h) const
{
    OrgEdit edit;
    const OrgRange r = doc.subtreeRange(h);
    edit.add(r.start, r.length, QByteArray());
    return edit;
}

OrgEdit OrgEditor::moveSubtree(const OrgDocument &doc, int h, InsertPoint point) const
{
    OrgEdit edit;
    if (!validPoint(doc, point))
        return edit;
    const OrgHeading &hd = doc.heading(h);
    const int at = insertLine(doc, point);
    const int level = levelAt(doc, point);
    // Only lines strictly inside are refused; the first line and the line after the subtree merely
    // touch it.
    if (at > hd.line && at < hd.subtreeEnd)
        return edit; // into itself
    if (point.heading >= 0) {
        const int target = doc.heading(point.heading).line;
        const bool child = point.where == InsertPoint::FirstChild || point.where == InsertPoint::LastChild;
        if ((target > hd.line && target < hd.subtreeEnd) || (point.heading == h && child))
            return edit; // relative to a heading of its own subtree
    }
    // The same place at another level is still a move: LastChild of the preceding sibling leads to
    // this heading's own line, one level deeper.
    if ((at == hd.line || at == hd.subtreeEnd) && level == hd.level)
        return edit; // already there
    const QByteArray text = extractSubtree(doc, h, level);
    // The insertion is added before the removal because both may start at the same offset.
    // OrgEdit::add accepts a removal after an insertion there, but refuses an insertion after a
    // removal.
    OrgLines::insertLines(edit, doc, at, OrgLines::splitLines(text));
    const OrgRange r = doc.subtreeRange(h);
    edit.add(r.start, r.length, QByteArray());
    return edit;
}

OrgEdit OrgEditor::reorderChildren(const OrgDocument &doc, int parent, const std::vector<int> &order) const
{
    OrgEdit edit;
    const std::vector<int> kids = doc.children(parent);
    if (kids.size() < 2)
        return edit;
    std::vector<int> next;
    for (int k : order) {
        // An index that is no direct child, or is listed twice, voids the whole request.
        if (std::find(kids.begin(), kids.end(), k) == kids.end() || std::find(next.begin(), next.end(), k) != next.end())
            return OrgEdit();
        next.push_back(k);
    }
    // Children left out of `order` follow in their old sequence: with children 4, 7 and 9, an
    // order of just 9 gives 9, 4, 7.
    for (int k : kids)
        if (std::find(next.begin(), next.end(), k) == next.end())
            next.push_back(k);
    if (next == kids)
        return edit;
    const qsizetype from = doc.lineStart(doc.heading(kids.front()).line);
    const qsizetype to = doc.lineStart(doc.heading(kids.back()).subtreeEnd);
    QByteArray region;
    region.reserve(to - from + 2);
    for (int k : next) {
        region += doc.view(doc.subtreeRange(k));
        // The last child of the file may end without a newline; once moved forward it needs one,
        // or the next heading would continue its last line.
        if (!region.endsWith('\n'))
            region += doc.lineTerminator();
    }
    // If the replaced region had no final newline, the one added above is taken off again, so the
    // file still ends without one.
    if (doc.bytes().at(to - 1) != '\n')
        region.chop(doc.lineTerminator().size());
    edit.add(from, to - from, region);
    return edit;
}
