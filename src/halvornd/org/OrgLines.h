#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEdit.h"

#include <QByteArray>
#include <QList>

// Line-level pieces of the editor's splices: where a heading's text starts,
// a line's text without its trailing blanks or its indentation, and whole
// lines inserted or removed in the document's own line terminators.
class OrgLines
{
public:
    // Offset just after the stars and the blanks that follow them.
    static qsizetype headingTextStart(const OrgDocument &doc, const OrgHeading &h);
    // End of a line's text with trailing blanks left out.
    static qsizetype trimmedEnd(const OrgDocument &doc, int line, qsizetype notBefore);
    // The blanks a line starts with.
    static QByteArray leadingBlanks(const OrgDocument &doc, int line);
    // Inserts whole lines before line `before` (lineCount(): at the end). A file
    // whose last line has no terminator keeps that convention.
    static void insertLines(OrgEdit &edit, const OrgDocument &doc, int before, const QList<QByteArray> &lines);
    // Removes lines [first, end). When they are the last lines of a file without
    // a final terminator, the terminator before them goes instead, so the file
    // keeps ending without one.
    static void removeLines(OrgEdit &edit, const OrgDocument &doc, int first, int end);
    // Splits a text into lines without terminators (a final terminator ends the last line).
    static QList<QByteArray> splitLines(const QByteArray &text);
};
