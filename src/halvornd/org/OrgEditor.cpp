#include "halvornd/org/OrgEditor.h"

#include "halvornd/org/OrgChars.h"
#include "halvornd/org/OrgSanitizer.h"
#include "platform/StatisticsCookie.h"

#include <algorithm>
#include <atomic>

namespace {

using OrgChars::isBlank;

// Offset just after the stars and the blanks that follow them.
qsizetype headingTextStart(const OrgDocument &doc, const OrgHeading &h)
{
    const OrgLine &line = doc.lines()[size_t(h.line)];
    const char *s = doc.bytes().constData();
    qsizetype p = line.start + h.level;
    while (p < line.contentEnd() && isBlank(s[p]))
        ++p;
    return p;
}

// End of a line's text with trailing blanks left out.
qsizetype trimmedEnd(const OrgDocument &doc, int line, qsizetype notBefore)
{
    const OrgLine &l = doc.lines()[size_t(line)];
    const char *s = doc.bytes().constData();
    qsizetype e = l.contentEnd();
    while (e > notBefore && isBlank(s[e - 1]))
        --e;
    return e;
}

QByteArray leadingBlanks(const OrgDocument &doc, int line)
{
    const QByteArrayView text = doc.lineText(line);
    qsizetype n = 0;
    while (n < text.size() && isBlank(text[n]))
        ++n;
    return text.first(n).toByteArray();
}

// Inserts whole lines before line `before` (lineCount(): at the end). A file
// whose last line has no terminator keeps that convention.
void insertLines(OrgEdit &edit, const OrgDocument &doc, int before, const QList<QByteArray> &lines)
{
    if (lines.isEmpty())
        return;
    const QByteArray eol = doc.lineTerminator();
    QByteArray text;
    if (before < doc.lineCount() || doc.endsWithTerminator()) {
        for (const QByteArray &l : lines) {
            text += l;
            text += eol;
        }
        edit.add(doc.lineStart(before), 0, text);
        return;
    }
    for (const QByteArray &l : lines) {
        text += eol;
        text += l;
    }
    edit.add(doc.bytes().size(), 0, text);
}

// Removes lines [first, end). When they are the last lines of a file without
// a final terminator, the terminator before them goes instead, so the file
// keeps ending without one.
void removeLines(OrgEdit &edit, const OrgDocument &doc, int first, int end)
{
    if (first >= end)
        return;
    if (end >= doc.lineCount() && !doc.endsWithTerminator() && first > 0) {
        const qsizetype from = doc.lines()[size_t(first - 1)].contentEnd();
        edit.add(from, doc.bytes().size() - from, QByteArray());
        return;
    }
    const qsizetype from = doc.lineStart(first);
    edit.add(from, doc.lineStart(end) - from, QByteArray());
}

// Splits a text into lines without terminators (a final terminator ends the last line).
QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype nl = text.indexOf('\n', pos);
        if (nl < 0) {
            out << text.mid(pos);
            break;
        }
        qsizetype end = nl;
        if (end > pos && text[end - 1] == '\r')
            --end;
        out << text.mid(pos, end - pos);
        pos = nl + 1;
    }
    return out;
}

int headingLevelOf(const QByteArray &line)
{
    qsizetype n = 0;
    while (n < line.size() && line[n] == '*')
        ++n;
    if (n == 0 || n >= line.size() || !isBlank(line[n]))
        return 0;
    return int(n);
}

const char *planningWord(OrgPlanningKind kind)
{
    switch (kind) {
    case OrgPlanningKind::Closed:
        return "CLOSED:";
    case OrgPlanningKind::Deadline:
        return "DEADLINE:";
    case OrgPlanningKind::Scheduled:
        return "SCHEDULED:";
    }
    return "";
}

} // namespace

namespace {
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
            if (e == contentEnd)
                e = hd.keyword.end();
            edit.add(hd.keyword.start, e - hd.keyword.start, QByteArray());
        } else if (doc.view(hd.keyword) != kw) {
            edit.add(hd.keyword.start, hd.keyword.length, kw);
        }
        return edit;
    }
    if (kw.isEmpty())
        return edit;
    const qsizetype at = headingTextStart(doc, hd);
    const bool rest = at < doc.lines()[size_t(hd.line)].contentEnd();
    edit.add(at, 0, rest ? kw + ' ' : kw);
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
    const qsizetype at = hd.title.start;
    const qsizetype contentEnd = doc.lines()[size_t(hd.line)].contentEnd();
    QByteArray ins;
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
            qsizetype e = hd.priority.end();
            while (e < contentEnd && isBlank(s[e]))
                ++e;
            edit.add(hd.priority.start, e - hd.priority.start, QByteArray());
        } else if (hd.priorityValue != priority) {
            edit.add(hd.priority.start + 2, 1, QByteArray(1, priority));
        }
        return edit;
    }
    if (priority == 0)
        return edit;
    const QByteArray cookie = QByteArray("[#") + priority + ']';
    if (!hd.title.isEmpty()) {
        edit.add(hd.title.start, 0, cookie + ' ');
    } else if (!hd.keyword.isNull()) {
        edit.add(hd.keyword.end(), 0, ' ' + cookie);
    } else {
        const qsizetype at = headingTextStart(doc, hd);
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
    if (!tags.isEmpty())
        joined = ':' + tags.join(u':').toUtf8() + ':';
    if (!hd.tags.isNull()) {
        if (joined.isEmpty()) {
            qsizetype from = hd.tags.start;
            while (from > floor && isBlank(s[from - 1]))
                --from;
            edit.add(from, hd.tags.end() - from, QByteArray());
        } else if (doc.view(hd.tags) != joined) {
            edit.add(hd.tags.start, hd.tags.length, joined);
        }
        return edit;
    }
    if (joined.isEmpty())
        return edit;
    const qsizetype at = trimmedEnd(doc, hd.line, floor);
    edit.add(at, 0, ' ' + joined);
    return edit;
}

OrgEdit OrgEditor::setCookie(const OrgDocument &doc, int h, int cookie, const QString &text) const
{
    OrgEdit edit;
    const auto cookies = doc.cookieRanges(h);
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
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    // The last request for a kind wins.
    std::optional<QByteArray> wanted[3];
    QList<OrgPlanningKind> order;
    for (const auto &item : items) {
        if (!wanted[int(item.first)])
            order << item.first;
        wanted[int(item.first)] = item.second;
    }

    if (hd.planningLine < 0) {
        QByteArray line = structureIndent(doc, h);
        bool any = false;
        for (OrgPlanningKind kind : {OrgPlanningKind::Closed, OrgPlanningKind::Deadline, OrgPlanningKind::Scheduled}) {
            const auto &w = wanted[int(kind)];
            if (!w || w->isEmpty())
                continue;
            if (any)
                line += ' ';
            line += planningWord(kind);
            line += ' ';
            line += *w;
            any = true;
        }
        if (any)
            insertLines(edit, doc, hd.line + 1, {line});
        return edit;
    }

    const OrgLine &pl = doc.lines()[size_t(hd.planningLine)];
    const char *s = doc.bytes().constData();
    // Does anything stay on the line?
    bool keepsSomething = false;
    for (int k = 0; k < 3; ++k) {
        const bool present = !hd.planning[k].item.isNull();
        if ((present && !(wanted[k] && wanted[k]->isEmpty())) || (!present && wanted[k] && !wanted[k]->isEmpty()))
            keepsSomething = true;
    }
    if (!keepsSomething) {
        // Only remove the line when nothing but the items and blanks is on it.
        std::vector<bool> covered(size_t(pl.length), false);
        for (const auto &it : hd.planning)
            if (!it.item.isNull())
                for (qsizetype i = it.item.start; i < it.item.end(); ++i)
                    covered[size_t(i - pl.start)] = true;
        bool onlyItems = true;
        for (qsizetype i = 0; i < pl.length; ++i)
            if (!covered[size_t(i)] && !isBlank(s[pl.start + i]))
                onlyItems = false;
        if (onlyItems) {
            removeLines(edit, doc, hd.planningLine, hd.planningLine + 1);
            return edit;
        }
    }

    const qsizetype lineEnd = trimmedEnd(doc, hd.planningLine, pl.start);
    // Every existing item goes and new ones come: they take the place of the old ones.
    bool keepsOld = false;
    qsizetype firstItem = -1;
    qsizetype lastItem = -1;
    for (int k = 0; k < 3; ++k) {
        const OrgPlanningItem &it = hd.planning[k];
        if (it.item.isNull())
            continue;
        if (!(wanted[k] && wanted[k]->isEmpty()))
            keepsOld = true;
        if (firstItem < 0 || it.item.start < firstItem)
            firstItem = it.item.start;
        lastItem = std::max(lastItem, it.item.end());
    }
    if (!keepsOld && firstItem >= 0 && lastItem == lineEnd) {
        QByteArray items;
        for (OrgPlanningKind kind : order) {
            const int k = int(kind);
            if (!wanted[k] || wanted[k]->isEmpty())
                continue;
            if (!items.isEmpty())
                items += ' ';
            items += QByteArray(planningWord(kind)) + ' ' + *wanted[k];
        }
        edit.add(firstItem, lineEnd - firstItem, items);
        return edit;
    }
    for (int k = 0; k < 3; ++k) {
        const OrgPlanningItem &it = hd.planning[k];
        if (it.item.isNull() || !wanted[k])
            continue;
        if (!wanted[k]->isEmpty()) {
            if (doc.view(it.timestamp) != *wanted[k])
                edit.add(it.timestamp.start, it.timestamp.length, *wanted[k]);
            continue;
        }
        // Remove the item with the blanks after it; the last item on the
        // line takes the blanks before it instead.
        qsizetype from = it.item.start;
        qsizetype to = it.item.end();
        while (to < pl.contentEnd() && isBlank(s[to]))
            ++to;
        if (to >= lineEnd) {
            to = it.item.end();
            while (from > pl.start && isBlank(s[from - 1]))
                --from;
            if (from == pl.start) // the only text: keep the indentation
                while (from < it.item.start && isBlank(s[from]))
                    ++from;
        }
        edit.add(from, to - from, QByteArray());
    }
    for (OrgPlanningKind kind : order) {
        const int k = int(kind);
        if (!hd.planning[k].item.isNull() || !wanted[k] || wanted[k]->isEmpty())
            continue;
        edit.add(lineEnd, 0, QByteArray(" ") + planningWord(kind) + ' ' + *wanted[k]);
    }
    return edit;
}

OrgEdit OrgEditor::setProperty(const OrgDocument &doc, int h, const QByteArray &key, const QByteArray &value) const
{
    return setProperties(doc, h, {qMakePair(key, value)});
}

OrgEdit OrgEditor::removeProperty(const OrgDocument &doc, int h, const QByteArray &key) const
{
    return setProperties(doc, h, {qMakePair(key, QByteArray())});
}

OrgEdit OrgEditor::setProperties(const OrgDocument &doc, int h,
                                 const QList<QPair<QByteArray, QByteArray>> &properties) const
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    const auto props = doc.properties(h);

    if (hd.drawerBegin < 0) {
        QList<QByteArray> keys;
        QList<QByteArray> lines;
        const QByteArray indent = structureIndent(doc, h);
        for (const auto &[key, value] : properties) {
            // A later entry for the same key replaces an earlier one.
            for (qsizetype i = keys.size() - 1; i >= 0; --i)
                if (keys[i].compare(key, Qt::CaseInsensitive) == 0) {
                    keys.removeAt(i);
                    lines.removeAt(i);
                }
            if (value.isEmpty())
                continue;
            keys << key;
            lines << indent + ':' + key + ": " + value;
        }
        if (lines.isEmpty())
            return edit;
        lines.prepend(indent + ":PROPERTIES:");
        lines.append(indent + ":END:");
        insertLines(edit, doc, hd.planningLine >= 0 ? hd.planningLine + 1 : hd.line + 1, lines);
        return edit;
    }

    // The column values are aligned to, if they are.
    int column = -1;
    {
        bool aligned = true;
        bool padded = false;
        int count = 0;
        for (const OrgProperty &p : props) {
            if (p.value.isEmpty())
                continue;
            const QByteArrayView gap = doc.view(OrgRange{p.keyEnd, p.value.start - p.keyEnd});
            if (gap.contains('\t'))
                aligned = false;
            if (gap.size() > 1)
                padded = true;
            const int col = int(p.value.start - doc.lineStart(p.line));
            if (column < 0)
                column = col;
            else if (column != col)
                aligned = false;
            ++count;
        }
        if (!aligned || count == 0 || (count == 1 && !padded))
            column = -1;
    }

    const char *s = doc.bytes().constData();
    std::vector<bool> removed(props.size(), false);
    QList<QPair<QByteArray, QByteArray>> added; // key, line
    QByteArray indent = props.empty() ? leadingBlanks(doc, hd.drawerEnd) : leadingBlanks(doc, props.back().line);
    for (const auto &[key, value] : properties) {
        // A later entry for a key added here replaces the earlier one.
        added.removeIf([&](const auto &a) { return a.first.compare(key, Qt::CaseInsensitive) == 0; });
        bool found = false;
        for (size_t i = 0; i < props.size(); ++i) {
            const OrgProperty &p = props[i];
            if (removed[i] || doc.view(p.key).compare(key, Qt::CaseInsensitive) != 0)
                continue;
            if (value.isEmpty()) {
                removed[i] = true; // every line of that key goes
                found = true;
                continue;
            }
            if (found)
                continue;
            found = true;
            if (doc.view(p.value) == value)
                continue;
            if (!p.value.isEmpty()) {
                edit.add(p.value.start, p.value.length, value);
            } else {
                const qsizetype end = doc.lines()[size_t(p.line)].contentEnd();
                const bool blank = p.keyEnd < end && isBlank(s[p.keyEnd]);
                edit.add(p.keyEnd, end - p.keyEnd, blank ? doc.view(OrgRange{p.keyEnd, end - p.keyEnd}).toByteArray() + value
                                                         : ' ' + value);
            }
        }
        if (found || value.isEmpty())
            continue;
        QByteArray line = indent + ':' + key + ':';
        if (column > line.size())
            line += QByteArray(column - line.size(), ' ');
        else
            line += ' ';
        line += value;
        added.append(qMakePair(key, line));
    }

    const bool anyRemoved = std::find(removed.begin(), removed.end(), true) != removed.end();
    if (anyRemoved && added.isEmpty()) {
        const bool allRemoved = std::find(removed.begin(), removed.end(), false) == removed.end();
        const bool onlyProperties = int(props.size()) == hd.drawerEnd - hd.drawerBegin - 1;
        if (allRemoved && onlyProperties) {
            OrgEdit whole;
            removeLines(whole, doc, hd.drawerBegin, hd.drawerEnd + 1);
            return whole;
        }
    }
    for (size_t i = 0; i < props.size(); ++i)
        if (removed[i])
            removeLines(edit, doc, props[i].line, props[i].line + 1);
    QList<QByteArray> addedLines;
    for (const auto &a : added)
        addedLines << a.second;
    insertLines(edit, doc, hd.drawerEnd, addedLines);
    return edit;
}

OrgEdit OrgEditor::appendBody(const OrgDocument &doc, int h, const QString &text) const
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    const QByteArray body = OrgSanitizer::bodyText(text, "\n");
    if (body.trimmed().isEmpty())
        return edit;
    QList<QByteArray> lines = splitLines(body + '\n');
    int lastText = -1;
    for (int i = hd.bodyBegin; i < hd.bodyEnd; ++i)
        if (!doc.lineText(i).trimmed().isEmpty())
            lastText = i;
    if (lastText < 0) {
        insertLines(edit, doc, hd.bodyBegin, lines);
        return edit;
    }
    lines.prepend(QByteArray());
    insertLines(edit, doc, lastText + 1, lines);
    return edit;
}

OrgEdit OrgEditor::setBody(const OrgDocument &doc, int h, const QString &text) const
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    int lastText = -1;
    for (int i = hd.bodyBegin; i < hd.bodyEnd; ++i)
        if (!doc.lineText(i).trimmed().isEmpty())
            lastText = i;
    const QByteArray body = OrgSanitizer::bodyText(text, "\n");
    QList<QByteArray> lines;
    if (!body.trimmed().isEmpty())
        lines = splitLines(body + '\n');
    if (lastText < 0) {
        insertLines(edit, doc, hd.bodyBegin, lines);
        return edit;
    }
    // Unchanged text: no splice.
    QList<QByteArray> current;
    for (int i = hd.bodyBegin; i <= lastText; ++i)
        current << doc.lineText(i).toByteArray();
    if (current == lines)
        return edit;
    if (lines.isEmpty()) {
        removeLines(edit, doc, hd.bodyBegin, lastText + 1);
        return edit;
    }
    const QByteArray eol = doc.lineTerminator();
    QByteArray joined = lines.join(eol);
    const OrgLine &last = doc.lines()[size_t(lastText)];
    const qsizetype from = doc.lineStart(hd.bodyBegin);
    edit.add(from, last.contentEnd() - from, joined);
    return edit;
}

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
    insertLines(edit, doc, insertLine(doc, point), splitLines(text));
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
    if (at > hd.line && at < hd.subtreeEnd)
        return edit; // into itself
    if (point.heading >= 0) {
        const int target = doc.heading(point.heading).line;
        const bool child = point.where == InsertPoint::FirstChild || point.where == InsertPoint::LastChild;
        if ((target > hd.line && target < hd.subtreeEnd) || (point.heading == h && child))
            return edit; // relative to a heading of its own subtree
    }
    if ((at == hd.line || at == hd.subtreeEnd) && level == hd.level)
        return edit; // already there
    const QByteArray text = extractSubtree(doc, h, level);
    insertLines(edit, doc, at, splitLines(text));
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
        if (std::find(kids.begin(), kids.end(), k) == kids.end() || std::find(next.begin(), next.end(), k) != next.end())
            return OrgEdit();
        next.push_back(k);
    }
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
        if (!region.endsWith('\n'))
            region += doc.lineTerminator();
    }
    if (doc.bytes().at(to - 1) != '\n')
        region.chop(doc.lineTerminator().size());
    edit.add(from, to - from, region);
    return edit;
}
