#pragma once

#include <QStyledItemDelegate>

// A row of the drop test window: the type symbol in blue, the title and the
// URI below it, and a green check mark.
class DropTestRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { SymbolRole = Qt::UserRole + 1, UriRole };
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
