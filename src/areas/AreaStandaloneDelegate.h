#pragma once

#include <QStyledItemDelegate>

// Paints a standalone task row of the area dashboard (a task row without
// the selection mark and effort, a larger glyph and title).
class AreaStandaloneDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
