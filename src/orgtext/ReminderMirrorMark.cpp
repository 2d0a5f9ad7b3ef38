#include "orgtext/ReminderMirrorMark.h"

#include "orgtext/OrgTextLine.h"
#include "orgtext/OrgVerbatimBlocks.h"
#include "platform/RegularFile.h"

#include <vector>

namespace {

// The lines before the first heading, each without its terminator (a CR
// before the LF included) and the first without a byte order mark.
std::vector<QByteArrayView> headLines(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    std::vector<QByteArrayView> lines;
    while (!bytes.isEmpty()) {
        const qsizetype nl = bytes.indexOf('\n');
        QByteArrayView line = nl < 0 ? bytes : bytes.first(nl);
        if (nl >= 0 && line.endsWith('\r'))
            line.chop(1);
        if (OrgTextLine::headingLevel(line) > 0)
            break;
        lines.push_back(line);
        bytes = nl < 0 ? QByteArrayView() : bytes.sliced(nl + 1);
    }
    return lines;
}

} // namespace

bool ReminderMirrorMark::isIn(QByteArrayView bytes)
{
    const std::vector<QByteArrayView> lines = headLines(bytes);
    // A block's or environment's extent never crosses a heading, so the
    // lines before the first one are judged as in the whole file.
    const std::vector<bool> verbatim =
        OrgVerbatimBlocks::insideLines(qsizetype(lines.size()), [&lines](qsizetype i) { return lines[size_t(i)]; });
    for (size_t i = 0; i < lines.size(); ++i) {
        OrgTextLine::Keyword k;
        if (verbatim[i] || !OrgTextLine::readKeyword(lines[i], k))
            continue;
        const QString keyText = QString::fromUtf8(lines[i].sliced(k.keyStart, k.keyLength));
        const QString valueText = QString::fromUtf8(lines[i].sliced(k.valueStart, k.valueLength));
        if (keyText.compare(key(), Qt::CaseInsensitive) == 0
            && valueText.trimmed().compare(value(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ReminderMirrorMark::isInFile(const QString &path)
{
    const RegularFile::Read read = RegularFile::read(path);
    return read.ok && isIn(read.bytes);
}
