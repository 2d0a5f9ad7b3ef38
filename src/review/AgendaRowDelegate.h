#pragma once

#include <QDate>
#include <QStyledItemDelegate>

#include <functional>

// Paints the rows of the agenda (AgendaRowsModel): section headers with
// their symbol and a tinted rule, free slots, focus projects with their
// next actions, mail accounts, events, task rows (with the days overdue in
// the overdue section) and stuck projects.
class AgendaRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // For tests: the day the overdue days are counted to.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

private:
    std::function<QDate()> m_today;
};
