/*
 * Rewrites the bytes of one Org entry for the archive: it splits them into lines, edits the list
 * and joins it again. The order of the steps matters, because the place of the property drawer is
 * counted from the planning line, which must be there by then. Carriage returns stay on their
 * lines throughout, and inserted lines take the ending of the heading line.
 */
#include "data/sections/ArchivedEntryText.h"

#include <QList>
#include <QRegularExpression>

namespace {

// The stars must be followed by a space or tab, so body text such as "**bold**" is no heading.
bool isHeading(const QByteArray &line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == '*')
        ++i;
    return i > 0 && i < line.size() && (line[i] == ' ' || line[i] == '\t');
}

QByteArray trimmed(const QByteArray &line)
{
    return line.trimmed();
}

qsizetype indentation(const QByteArray &line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i;
}

bool isPlanning(const QByteArray &line)
{
    const QByteArray text = line.mid(indentation(line));
    return text.startsWith("CLOSED:") || text.startsWith("DEADLINE:") || text.startsWith("SCHEDULED:");
}

} // namespace

QByteArray ArchivedEntryText::build(const QByteArray &entry, int level, const std::optional<QString> &project,
                                    const QString &stamp)
{
    QByteArray body = entry;
    if (!body.endsWith('\n'))
        body.append('\n');
    QList<QByteArray> lines = body.split('\n');
    lines.removeLast();   // the empty piece after the last line feed
    if (lines.isEmpty())
        return {};
    const QByteArray eol = lines.first().endsWith('\r') ? QByteArray("\r\n") : QByteArray("\n");
    auto bare = [](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };

    // Archive.org holds level-1 entries; the sub-headings keep their depth
    // below the entry.
    const int shift = level - 1;
    // At level 3 the shift is 2: "*** DONE a" becomes "* DONE a" and "**** b" becomes "** b". The
    // entry must hold no heading with fewer stars than its own, or the cut would reach into the
    // title.
    for (QByteArray &line : lines) {
        if (shift > 0 && isHeading(line))
            line.remove(0, shift);
    }

    const QByteArray closed = "CLOSED: [" + stamp.toUtf8() + "]";
    const QByteArray lineEnd = eol == "\r\n" ? QByteArray("\r") : QByteArray();
    const qsizetype planning = 1;   // the planning line follows the heading
    if (lines.size() > 1 && isPlanning(bare(lines[1]))) {
        // An existing CLOSED stays as it is. Otherwise the stamp goes in front of the other dates,
        // so "  DEADLINE: <d>" becomes "  CLOSED: [stamp] DEADLINE: <d>".
        if (!bare(lines[1]).contains("CLOSED:"))
            lines[1].insert(indentation(lines[1]), closed + ' ');
    } else {
        lines.insert(1, closed + lineEnd);
    }

    if (project && !project->isEmpty()) {
        QString name = *project;
        name.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
        const QByteArray property = ":ARCHIVE_FROM: " + name.toUtf8();
        const qsizetype drawer = planning + 1;
        qsizetype end = -1;
        bool hasArchiveFrom = false;
        if (drawer < lines.size() && trimmed(lines[drawer]) == ":PROPERTIES:") {
            // The search stops at the next heading, so a drawer that is never closed cannot borrow
            // the :END: of a sub-heading.
            for (qsizetype i = drawer + 1; i < lines.size() && !isHeading(lines[i]); ++i) {
                const QByteArray text = trimmed(lines[i]);
                if (text == ":END:") {
                    end = i;
                    break;
                }
                if (text.startsWith(":ARCHIVE_FROM:"))
                    hasArchiveFrom = true;
            }
        }
        if (end >= 0) {
            if (!hasArchiveFrom)
                lines.insert(end, lines[end].left(indentation(lines[end])) + property + lineEnd);
        } else {
            // All three go in at the same index, each pushing the earlier ones down, hence the
            // reverse order.
            lines.insert(drawer, ":END:" + lineEnd);
            lines.insert(drawer, property + lineEnd);
            lines.insert(drawer, ":PROPERTIES:" + lineEnd);
        }
    }

    QByteArray text = eol;
    for (const QByteArray &line : lines)
        text += line + '\n';
    return text;
}
