#pragma once

#include <QStyledItemDelegate>

// Paints one delegate of the sidebar: a round avatar with the name's first
// letter, the name, its area and project count, and a badge with the
// unread messages of its linked mailboxes when there are any.
class DelegateRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DelegateRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
