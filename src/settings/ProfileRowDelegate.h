#pragma once

#include <QStyledItemDelegate>

// Paints one profile row: its icon (the accent colour for the active
// profile), the name (semibold when active) with an "Active" badge, the GTD
// folder under it, and the edit and remove buttons at the right end. The
// remove button of the active profile is drawn disabled and does nothing.
class ProfileRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { ProfileIdRole = Qt::UserRole + 1, GtdRootRole, IconRole, ActiveRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect editButtonRect(const QRect &row);
    static QRect removeButtonRect(const QRect &row);

Q_SIGNALS:
    void editRequested(const QModelIndex &index);
    void removeRequested(const QModelIndex &index);
};
