#pragma once

#include <QStyledItemDelegate>

// Paints one list of the lists screen's sidebar: its symbol, title and
// subtitle, and its count in a badge (red for a stuck or overdue count),
// framed in the list's colour while it is the one shown; a separator row
// is a thin rule.
class ListTypeRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
