#pragma once

#include "data/TaskItem.h"

#include <QDateTime>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>

// Paints one inbox row: the state badge, the title, how long ago the item
// was added, and a green Clarify button at the right; a soft background
// while the pointer is over the row and a stronger one when it is the
// selected row. A click on the button calls onClarify with the row.
class InboxTaskRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Layout
    {
        QRect badge;
        QRect title;
        QRect added; // empty when the task has no creation date
        QRect button;
    };

    explicit InboxTaskRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the parts of a row go inside its rectangle.
    static Layout layout(const QRect &rect, const TaskItem &task);
    static int rowHeight(const TaskItem &task);
    // The colour of a state badge: NEXT green, TODO blue, WAITING orange,
    // SOMEDAY purple, anything else the secondary text colour.
    static QColor stateColor(const QString &state, const QWidget *widget);

    // For tests: the moment "added ... ago" is counted to (now when unset).
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

Q_SIGNALS:
    void clarifyClicked(int row);

private:
    std::function<QDateTime()> m_now;
};
