/*
 * Breaks a title with QTextLayout and keeps the result in a hash under title, font and width. A
 * miss goes through layOut, which neither reads nor fills the hash.
 */
#include "kit/KanbanTitleLines.h"

#include <QFontMetrics>
#include <QTextLayout>

QStringList KanbanTitleLines::layOut(const QString &title, const QFont &font, int width)
{
    if (width <= 0)
        return {title};
    QStringList lines;
    QTextLayout layout(title, font);
    layout.beginLayout();
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // Takes all the text left, not just this line's share, so that elidedText sees the
            // overflow and marks the cut.
            lines.append(QFontMetrics(font).elidedText(title.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

QStringList KanbanTitleLines::lines(const QString &title, const QFont &font, int width)
{
    // The font's key names its family, size, weight and style: all that
    // changes where a title breaks.
    Key key{title, font.key(), width};
    if (const auto known = m_lines.constFind(key); known != m_lines.constEnd())
        return *known;
    QStringList laidOut = layOut(title, font, width);
    // With 4096 titles held, the next new one empties the hash and is then stored alone.
    if (m_lines.size() >= capacity)
        m_lines.clear();
    m_lines.insert(std::move(key), laidOut);
    return laidOut;
}
