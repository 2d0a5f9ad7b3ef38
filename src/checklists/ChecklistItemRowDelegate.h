#pragma once

#include "checklists/ChecklistItem.h"

#include <QStyledItemDelegate>

// Paints one item of a checklist's outline: indented by its level, a circle
// (checkable) or a dash, the title (secondary when disabled), the dynamic,
// optional and branch badges, and a branch mark when the item offers
// outcomes (its tooltip counts them). The item travel under ItemRole.
class ChecklistItemRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { ItemRole = Qt::UserRole + 1, BranchTitleRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    // Points of indentation for a level: none for 0 and 1, 16 per level above.
    static int indentation(qint64 level);
    // The badges an item shows, in order; the branch badge reads the branch's
    // title when one is given, else its id.
    static QStringList badges(const ChecklistItem &item, const QString &branchTitle = {});

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

Q_DECLARE_METATYPE(ChecklistItem)
