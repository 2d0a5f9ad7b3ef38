#pragma once

#include <QDate>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>

// Paints the rows of the focus screen (FocusRowsModel) and turns clicks on
// their parts into signals: a section header folds its section; a project
// row opens or closes, its star takes the project out of focus; a task's
// state symbol completes it, its star (focus section only) takes it out of
// focus.
class FocusRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Parts
    {
        QRect chevron;
        QRect star;
        QRect state;
        QRect badge;
        QRect title;
        QRect trailing;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // "Remove from focus" over a star.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where the parts of a row of that index go.
    static Parts parts(const QModelIndex &index, const QRect &rect);
    // The state symbol of a task: NEXT a bolt, WAITING a clock, SOMEDAY a
    // cloud, anything else a circle.
    static QString stateSymbol(const QString &state);

    // For tests: the day deadlines are compared with.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

Q_SIGNALS:
    void sectionToggled(int row);
    void projectToggled(int row);
    void projectFocusClicked(int row);
    void taskCompleteClicked(int row);
    void taskFocusClicked(int row);

private:
    std::function<QDate()> m_today;
};
