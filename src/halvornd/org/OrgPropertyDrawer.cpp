#include "halvornd/org/OrgPropertyDrawer.h"

#include "orgtext/OrgChars.h"
#include "halvornd/org/OrgLines.h"

#include <algorithm>
#include <span>
#include <vector>

using OrgChars::isBlank;

namespace {

// The lines of a new drawer for a heading that has none (empty when every
// value is empty). A later entry for the same key replaces an earlier one.
QList<QByteArray> newDrawerLines(const QList<QPair<QByteArray, QByteArray>> &properties, const QByteArray &indent)
{
    QList<QByteArray> keys;
    QList<QByteArray> lines;
    for (const auto &[key, value] : properties) {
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
        return lines;
    lines.prepend(indent + ":PROPERTIES:");
    lines.append(indent + ":END:");
    return lines;
}

// The column the drawer's values are aligned to, if they are; -1 when not.
int drawerValueColumn(const OrgDocument &doc, std::span<const OrgProperty> props)
{
    int column = -1;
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
        return -1;
    return column;
}

// Sets the value of an existing property line (none before: after the
// blanks that follow the key, or after one space).
void setDrawerValue(OrgEdit &edit, const OrgDocument &doc, const OrgProperty &p, const QByteArray &value)
{
    if (doc.view(p.value) == value)
        return;
    if (!p.value.isEmpty()) {
        edit.add(p.value.start, p.value.length, value);
        return;
    }
    const char *s = doc.bytes().constData();
    const qsizetype end = doc.lines()[size_t(p.line)].contentEnd();
    const bool blank = p.keyEnd < end && isBlank(s[p.keyEnd]);
    edit.add(p.keyEnd, end - p.keyEnd, blank ? doc.view(OrgRange{p.keyEnd, end - p.keyEnd}).toByteArray() + value
                                             : ' ' + value);
}

// Applies one key to the drawer's existing lines: the first line of the key
// takes the value, or every line of the key is marked `removed` when the
// value is empty. False when the drawer has no line of the key.
bool setExistingDrawerKey(OrgEdit &edit, const OrgDocument &doc, std::span<const OrgProperty> props,
                          std::vector<bool> &removed, const QByteArray &key, const QByteArray &value)
{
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
        setDrawerValue(edit, doc, p, value);
    }
    return found;
}

// A new property line, its value at `column` when the drawer aligns its values.
QByteArray newDrawerLine(const QByteArray &indent, const QByteArray &key, const QByteArray &value, int column)
{
    QByteArray line = indent + ':' + key + ':';
    if (column > line.size())
        line += QByteArray(column - line.size(), ' ');
    else
        line += ' ';
    line += value;
    return line;
}

} // namespace

OrgEdit OrgPropertyDrawer::set(const OrgDocument &doc, int h, const QList<QPair<QByteArray, QByteArray>> &properties,
                               const QByteArray &newDrawerIndent)
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    const auto props = doc.properties(h);

    if (hd.drawerBegin < 0) {
        const QList<QByteArray> lines = newDrawerLines(properties, newDrawerIndent);
        if (!lines.isEmpty())
            OrgLines::insertLines(edit, doc, hd.planningLine >= 0 ? hd.planningLine + 1 : hd.line + 1, lines);
        return edit;
    }

    const int column = drawerValueColumn(doc, props);
    std::vector<bool> removed(props.size(), false);
    QList<QPair<QByteArray, QByteArray>> added; // key, line
    QByteArray indent = props.empty() ? OrgLines::leadingBlanks(doc, hd.drawerEnd) : OrgLines::leadingBlanks(doc, props.back().line);
    for (const auto &[key, value] : properties) {
        // A later entry for a key added here replaces the earlier one.
        added.removeIf([&](const auto &a) { return a.first.compare(key, Qt::CaseInsensitive) == 0; });
        if (setExistingDrawerKey(edit, doc, props, removed, key, value) || value.isEmpty())
            continue;
        added.append(qMakePair(key, newDrawerLine(indent, key, value, column)));
    }

    const bool anyRemoved = std::find(removed.begin(), removed.end(), true) != removed.end();
    if (anyRemoved && added.isEmpty()) {
        const bool allRemoved = std::find(removed.begin(), removed.end(), false) == removed.end();
        const bool onlyProperties = int(props.size()) == hd.drawerEnd - hd.drawerBegin - 1;
        if (allRemoved && onlyProperties) {
            OrgEdit whole;
            OrgLines::removeLines(whole, doc, hd.drawerBegin, hd.drawerEnd + 1);
            return whole;
        }
    }
    for (size_t i = 0; i < props.size(); ++i)
        if (removed[i])
            OrgLines::removeLines(edit, doc, props[i].line, props[i].line + 1);
    QList<QByteArray> addedLines;
    for (const auto &a : added)
        addedLines << a.second;
    OrgLines::insertLines(edit, doc, hd.drawerEnd, addedLines);
    return edit;
}
