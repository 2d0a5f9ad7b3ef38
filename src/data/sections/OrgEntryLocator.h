#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Finds finished entries in the bytes of an org file. Lines are counted at
// line feeds (a CR before the LF belongs to its line), as halvornd's index
// counts them. An entry is its heading line and everything below it up to
// the next heading of the same or a higher level (its subtree).
class OrgEntryLocator
{
public:
    explicit OrgEntryLocator(const QByteArray &bytes);

    qsizetype lineCount() const { return m_starts.size(); }
    // The number of stars of a heading line, 0 for any other line.
    int headingLevel(qsizetype line) const;
    // The DONE heading whose title is `title`, not in `taken`: the line
    // `hint` (0-based) when it holds it, else the nearest such line.
    std::optional<qsizetype> findDoneHeading(const QString &title, qsizetype hint, const QSet<qsizetype> &taken) const;
    // The line after the subtree of the heading at `line`.
    qsizetype subtreeEnd(qsizetype line) const;
    // The heading the heading at `line` stands under, -1 for a top one.
    qsizetype parentHeading(qsizetype line) const;
    // Offset of the start of `line`; the file's size for lineCount().
    qsizetype byteStart(qsizetype line) const;
    // The bytes of lines [first, end), terminators included.
    QByteArray slice(qsizetype first, qsizetype end) const;

    // Whether a heading line is a DONE heading with this title. Cookies,
    // priorities, links' brackets, blank runs and a trailing tag group do
    // not matter, so titles as halvornd reports them and as the org scan
    // reads them both match.
    static bool holdsDoneTitle(const QByteArray &line, const QString &title);

private:
    QByteArray line(qsizetype index) const;

    QByteArray m_bytes;
    QList<qsizetype> m_starts;
};
