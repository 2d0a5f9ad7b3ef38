#pragma once

#include "halvornd/org/OrgStructure.h"

#include <QtGlobal>

#include <vector>

struct OrgDocumentData;

// Builds the index over a file's bytes, one named pass after another: the
// lines, the file keywords (which decide the TODO words), the outline, each
// heading's own lines, then a drawer before the first heading.
class OrgDocumentParser
{
public:
    explicit OrgDocumentParser(OrgDocumentData &data);

    void run();

private:
    int lineCount() const;
    // Exact sizes up front: no regrowth while indexing large files.
    void reserveFor(qsizetype pos);
    void indexLines(qsizetype pos);
    // `#+KEY: value` lines, and the file's own TODO keywords among them.
    void readFileKeywords();
    // Heading lines with their level, parent, body end and subtree end.
    void buildOutline();
    // The heading line, then its planning line and property drawer.
    void readHeading(OrgHeading &h);
    // Tags at the end of the heading line; returns where the title ends.
    qsizetype readTags(OrgHeading &h, const OrgLine &line, qsizetype textStart, qsizetype e);
    // The TODO keyword, the priority cookie, the COMMENT mark and the title;
    // returns where the title starts.
    qsizetype readKeywordPriorityAndTitle(OrgHeading &h, const OrgLine &line, qsizetype textStart, qsizetype titleLimit);
    // Statistics cookies inside the title.
    void readCookies(OrgHeading &h, const OrgLine &line, qsizetype from, qsizetype titleLimit);
    // The planning line right after the heading; returns the next line.
    int readPlanning(OrgHeading &h);
    // The first line that is `:END:` in [from, to), -1 when none.
    int drawerEndIn(int from, int to) const;
    void readProperties(int begin, int end, std::vector<OrgProperty> &out) const;
    // A property drawer at `next`; returns the line after it (or `next`).
    int readDrawer(OrgHeading &h, int next);
    // A property drawer before the first heading, after comments and keywords only.
    void readFileDrawer();

    OrgDocumentData &x;
    const char *base;
    qsizetype size;
};
