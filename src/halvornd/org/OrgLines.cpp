#include "halvornd/org/OrgLines.h"

#include "orgtext/OrgChars.h"

using OrgChars::isBlank;

// Offset just after the stars and the blanks that follow them.
qsizetype OrgLines::headingTextStart(const OrgDocument &doc, const OrgHeading &h)
{
    const OrgLine &line = doc.lines()[size_t(h.line)];
    const char *s = doc.bytes().constData();
    qsizetype p = line.start + h.level;
    while (p < line.contentEnd() && isBlank(s[p]))
        ++p;
    return p;
}

// End of a line's text with trailing blanks left out.
qsizetype OrgLines::trimmedEnd(const OrgDocument &doc, int line, qsizetype notBefore)
{
    const OrgLine &l = doc.lines()[size_t(line)];
    const char *s = doc.bytes().constData();
    qsizetype e = l.contentEnd();
    while (e > notBefore && isBlank(s[e - 1]))
        --e;
    return e;
}

QByteArray OrgLines::leadingBlanks(const OrgDocument &doc, int line)
{
    const QByteArrayView text = doc.lineText(line);
    qsizetype n = 0;
    while (n < text.size() && isBlank(text[n]))
        ++n;
    return text.first(n).toByteArray();
}

// Inserts whole lines before line `before` (lineCount(): at the end). A file
// whose last line has no terminator keeps that convention.
void OrgLines::insertLines(OrgEdit &edit, const OrgDocument &doc, int before, const QList<QByteArray> &lines)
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
void OrgLines::removeLines(OrgEdit &edit, const OrgDocument &doc, int first, int end)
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
QList<QByteArray> OrgLines::splitLines(const QByteArray &text)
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

