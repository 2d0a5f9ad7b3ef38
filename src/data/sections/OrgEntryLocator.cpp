#include "data/sections/OrgEntryLocator.h"

#include <QRegularExpression>

namespace {

QString normalized(QString text)
{
    static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
    text.remove(brackets);
    return text.simplified();
}

} // namespace

OrgEntryLocator::OrgEntryLocator(const QByteArray &bytes)
    : m_bytes(bytes)
{
    if (bytes.isEmpty())
        return;
    // A byte-order mark belongs to the file, not to its first line: it stays
    // when that line's entry is removed.
    m_starts.append(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && i + 1 < bytes.size())
            m_starts.append(i + 1);
    }
}

qsizetype OrgEntryLocator::byteStart(qsizetype line) const
{
    return line < m_starts.size() ? m_starts[line] : m_bytes.size();
}

QByteArray OrgEntryLocator::line(qsizetype index) const
{
    const qsizetype start = byteStart(index);
    qsizetype end = byteStart(index + 1);
    if (end > start && m_bytes[end - 1] == '\n')
        --end;
    if (end > start && m_bytes[end - 1] == '\r')
        --end;
    return m_bytes.mid(start, end - start);
}

int OrgEntryLocator::headingLevel(qsizetype index) const
{
    const qsizetype start = byteStart(index);
    const qsizetype end = byteStart(index + 1);
    qsizetype i = start;
    while (i < end && m_bytes[i] == '*')
        ++i;
    if (i == start || i >= end || (m_bytes[i] != ' ' && m_bytes[i] != '\t'))
        return 0;
    return int(i - start);
}

qsizetype OrgEntryLocator::subtreeEnd(qsizetype index) const
{
    const int level = headingLevel(index);
    for (qsizetype i = index + 1; i < lineCount(); ++i) {
        const int other = headingLevel(i);
        if (other > 0 && other <= level)
            return i;
    }
    return lineCount();
}

qsizetype OrgEntryLocator::parentHeading(qsizetype index) const
{
    const int level = headingLevel(index);
    for (qsizetype i = index - 1; level > 1 && i >= 0; --i) {
        const int other = headingLevel(i);
        if (other > 0 && other < level)
            return i;
    }
    return -1;
}

QByteArray OrgEntryLocator::slice(qsizetype first, qsizetype end) const
{
    const qsizetype start = byteStart(first);
    return m_bytes.mid(start, byteStart(end) - start);
}

bool OrgEntryLocator::holdsDoneTitle(const QByteArray &lineBytes, const QString &title)
{
    static const QRegularExpression done(QStringLiteral("^\\*+[ \\t]+DONE(?:[ \\t]+(.*))?$"));
    static const QRegularExpression tags(QStringLiteral("[ \\t]+:(?:[^ \\t:]+:)+[ \\t]*$"));
    QString text = QString::fromUtf8(lineBytes);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    const QRegularExpressionMatch match = done.match(text);
    if (!match.hasMatch())
        return false;
    const QString rest = match.captured(1);
    const QString wanted = normalized(title);
    if (normalized(rest) == wanted)
        return true;
    QString untagged = rest;
    untagged.remove(tags);
    return normalized(untagged) == wanted;
}

std::optional<qsizetype> OrgEntryLocator::findDoneHeading(const QString &title, qsizetype hint,
                                                          const QSet<qsizetype> &taken) const
{
    auto holds = [&](qsizetype i) {
        return !taken.contains(i) && headingLevel(i) > 0 && holdsDoneTitle(line(i), title);
    };
    if (hint >= 0 && hint < lineCount() && holds(hint))
        return hint;
    std::optional<qsizetype> nearest;
    for (qsizetype i = 0; i < lineCount(); ++i) {
        if (!holds(i))
            continue;
        if (!nearest || std::abs(i - hint) < std::abs(*nearest - hint))
            nearest = i;
    }
    return nearest;
}
