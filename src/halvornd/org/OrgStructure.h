#pragma once

#include <QByteArray>
#include <QtGlobal>

// Plain records that describe where things are inside the bytes of an org
// file. Every position is a byte offset into the file's exact bytes; every
// line number is an index into OrgDocument::lines() (0-based, lines are
// counted by LF).

// A byte range [start, start + length). A null range (start < 0) means the
// thing is absent; an empty range with a valid start marks a position.
struct OrgRange
{
    qsizetype start = -1;
    qsizetype length = 0;

    bool isNull() const { return start < 0; }
    bool isEmpty() const { return start < 0 || length == 0; }
    qsizetype end() const { return start + length; }
};

// One line: its content [start, start + length) without the terminator, and
// the terminator's size (0 for a last line without one, 1 for LF, 2 for CRLF).
struct OrgLine
{
    qsizetype start = 0;
    qint32 length = 0;
    qint8 terminator = 0;

    qsizetype contentEnd() const { return start + length; }
    qsizetype end() const { return start + length + terminator; }
};

// One item of a planning line: `DEADLINE: <2026-03-05 Thu>`.
enum class OrgPlanningKind { Closed = 0, Deadline = 1, Scheduled = 2 };

struct OrgPlanningItem
{
    OrgRange item;      // from the first letter of the word to the end of the timestamp
    OrgRange timestamp; // the timestamp itself, `<…>` or `[…]` (a range `<…>--<…>` included)
};

// One `:KEY: value` line of a property drawer.
struct OrgProperty
{
    int line = -1;
    OrgRange key;       // KEY, without the colons
    qsizetype keyEnd = 0; // offset just after the colon that closes the key
    OrgRange value;     // trimmed value; empty (start = end of the line's text) when none
};

// A `#+KEY: value` line.
struct OrgFileKeyword
{
    int line = -1;
    OrgRange key;   // KEY without `#+` and the colon
    OrgRange value; // trimmed value
};

// One heading with everything that belongs to its entry.
struct OrgHeading
{
    int line = -1;            // the heading line
    int level = 0;            // number of stars
    int parent = -1;          // index of the enclosing heading, -1 at top level
    OrgRange keyword;         // TODO keyword, null when none
    bool done = false;        // the keyword is a done-type keyword
    OrgRange priority;        // `[#A]`, null when none
    char priorityValue = 0;   // `A`, 0 when none
    OrgRange comment;         // the `COMMENT` word after keyword and priority, null when none
    OrgRange title;           // trimmed title text (cookies included); may be empty, never null
    OrgRange tags;            // `:a:b:`, null when none
    int firstTag = 0;         // tag names in OrgDocument::tagRanges()
    int tagCount = 0;
    int firstCookie = 0;      // statistics cookies inside the title, OrgDocument::cookieRanges()
    int cookieCount = 0;

    int planningLine = -1;    // the planning line directly after the heading, -1 when none
    OrgPlanningItem planning[3]; // indexed by OrgPlanningKind; null ranges when absent

    int drawerBegin = -1;     // the `:PROPERTIES:` line, -1 when there is no drawer
    int drawerEnd = -1;       // the `:END:` line
    int firstProperty = 0;    // in OrgDocument::properties()
    int propertyCount = 0;

    int bodyBegin = 0;        // first line of the body (after heading, planning, drawer)
    int bodyEnd = 0;          // line of the next heading (any level) or the line count
    int subtreeEnd = 0;       // line of the next heading of this or a higher level, or the line count

    const OrgPlanningItem &planningItem(OrgPlanningKind kind) const { return planning[int(kind)]; }
};

// One splice: replace `removed` bytes at `offset` with `inserted`.
struct OrgSplice
{
    qsizetype offset = 0;
    qsizetype removed = 0;
    QByteArray inserted;
};
