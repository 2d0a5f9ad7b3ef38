#pragma once

#include <QStyledItemDelegate>

// Paints a task row of the link-to-task sheet: the state symbol in its
// colour, the title and the project name, and the link symbol for a task
// the reference is linked to already.
class LinkTaskRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
