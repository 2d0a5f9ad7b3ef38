#pragma once

#include "halvornd/org/OrgKeywords.h"
#include "halvornd/org/OrgStructure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class OrgEdit;
struct OrgDocumentData;

// An immutable parsed view over the exact bytes of one org file: an index of
// lines and headings with byte ranges for everything a change may touch.
// Nothing is ever regenerated from this view; bytes() is the file as read and
// changes are splices (OrgEdit) applied to it. Copies share the parsed data.
class OrgDocument
{
public:
    OrgDocument();
    explicit OrgDocument(const QByteArray &bytes, const OrgKeywords &keywords = OrgKeywords::defaults());

    // A new document parsed from this one's bytes with the edit applied.
    OrgDocument applied(const OrgEdit &edit) const;

    const QByteArray &bytes() const;
    const OrgKeywords &keywords() const; // the file's own words, else the configured ones
    // The words the document was parsed with before the file's own lines:
    // the configured ones, or those of its setup files (as given).
    const OrgKeywords &configuredKeywords() const;
    // How many bytes this process has parsed into documents so far: tells a
    // test how many times a change had a large file parsed.
    static quint64 bytesParsed();
    bool hasBom() const;
    bool usesCrlf() const;               // the first terminated line ends with CRLF
    QByteArray lineTerminator() const;   // "\r\n" or "\n"
    bool endsWithTerminator() const;     // true for an empty file

    // Lines.
    const std::vector<OrgLine> &lines() const;
    int lineCount() const;
    QByteArrayView lineText(int line) const;    // without the terminator (and without a BOM)
    int lineAt(qsizetype offset) const;         // the line holding a byte offset
    qsizetype lineStart(int line) const;        // start of a line; the file size for line == lineCount()

    // Headings, in file order.
    const std::vector<OrgHeading> &headings() const;
    int headingCount() const;
    const OrgHeading &heading(int index) const;
    int headingAtLine(int line) const;          // -1 when the line is not a heading
    int firstHeadingLine() const;               // lineCount() when there is none
    std::vector<int> children(int index) const; // direct children; index -1 for the top level

    // Ranges of an entry.
    OrgRange headingLineRange(int index) const;  // including its terminator
    OrgRange subtreeRange(int index) const;      // heading line to the next heading of this or a higher level
    OrgRange bodyRange(int index) const;         // the lines after heading, planning and drawer, up to the next heading

    // Decoded texts of an entry (invalid UTF-8 becomes U+FFFD).
    QString keyword(int index) const;            // "" when none
    QString title(int index) const;              // trimmed, cookies kept
    QStringList tags(int index) const;
    std::span<const OrgRange> tagRanges(int index) const;
    std::span<const OrgRange> cookieRanges(int index) const;
    std::optional<QString> planningTimestamp(int index, OrgPlanningKind kind) const;

    std::span<const OrgProperty> properties(int index) const;
    const OrgProperty *property(int index, QByteArrayView key) const; // keys compare case-insensitively
    std::optional<QString> propertyValue(int index, QByteArrayView key) const;

    // File level: `#+KEY: value` lines anywhere in the file (outside of
    // headings' own lines) and a property drawer before the first heading.
    std::span<const OrgFileKeyword> fileKeywords() const;
    std::optional<QString> fileKeyword(QByteArrayView key) const; // first one, case-insensitive
    std::span<const OrgProperty> fileProperties() const;
    int fileDrawerBegin() const;                 // -1 when none
    int fileDrawerEnd() const;

    // How the file indents planning lines and drawers: the count of those
    // at level + 1 blanks and the count of all of them.
    int indentedStructureLines() const;
    int structureLines() const;

    // Raw and decoded text of a range.
    QByteArrayView view(OrgRange range) const;
    QByteArray text(OrgRange range) const;
    QString string(OrgRange range) const;

private:
    std::shared_ptr<const OrgDocumentData> d;
};
