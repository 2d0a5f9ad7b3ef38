#pragma once

#include "review/ArchivedItem.h"

#include <QRect>
#include <QStyledItemDelegate>

// Paints one archive entry: the state symbol, the title, a line with the
// area, the archive day and the source file, and a Restore button at the
// right. A click on the button asks for the restore; anywhere else it
// selects the row.
class ArchiveRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect restoreButton(const QRect &row);
    // The symbol and colour of an entry's state.
    static QString stateSymbol(const QString &state);
    static QColor stateColor(const QString &state, const QWidget *widget);

Q_SIGNALS:
    void restoreClicked(int row);
    void rowClicked(int row);
};
