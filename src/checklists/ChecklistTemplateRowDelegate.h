#pragma once

#include <QStyledItemDelegate>

// Paints one template row of the Checklists tab: the template's icon, its
// title with an "Archived" badge when archived, the item count and (when it
// has any) the branch count, and the run, edit and delete buttons at the
// right end, each with its tooltip. A click on a button is reported; the
// rest of the row selects as usual.
class ChecklistTemplateRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, IconRole, ItemCountRole, BranchCountRole, ArchivedRole };
    enum class Button { Run, Edit, Delete };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static QRect buttonRect(const QRect &row, Button button);

Q_SIGNALS:
    void buttonClicked(const QModelIndex &index, ChecklistTemplateRowDelegate::Button button);
};
