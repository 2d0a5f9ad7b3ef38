#pragma once

#include <QStyledItemDelegate>

// Paints one row of the areas sidebar: the area's emoji, its name (with a
// star when it is a focus area), its project count and, when it has unread
// mail, an envelope badge. The chosen row is purple with white text.
class AreaSelectorDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
