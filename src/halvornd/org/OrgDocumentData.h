#pragma once

#include "halvornd/org/OrgKeywords.h"
#include "halvornd/org/OrgStructure.h"

#include <QByteArray>

#include <vector>

// What an OrgDocument holds of one file: its bytes, the keywords it is read
// with, its line endings, and the index OrgDocumentParser builds over them.
struct OrgDocumentData
{
    QByteArray bytes;
    OrgKeywords configured; // as given: the configured words, or those of the file's setup file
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
