#pragma once

#include <QStyledItemDelegate>

// Paints one list of the lists screen's sidebar: its symbol, title and
// subtitle, and its count in a badge (red for a stuck or overdue count),
// framed in the list's colour while it is the one shown; a separator row
// is a thin rule. A subtitle too long for one line wraps onto a second.
class ListTypeRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The subtitle's lines as the row shows them: as many words on a line as
    // its width holds, two lines at most, the second elided if it must be.
    QStringList subtitleLines(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    static QStringList wrapped(const QString &text, const QFont &font, int width, int maxLines);

private:
    // The width the title and subtitle have: the row less its symbol and
    // its count's badge.
    static int textWidth(const QStyleOptionViewItem &option, const QRect &row, qint64 count);
};
