#pragma once

#include "home/HomeRow.h"

#include <QDateTime>
#include <QHash>
#include <QStyledItemDelegate>

#include <functional>

class HomeRowsModel;

// Paints the painted rows of the home page (events, tasks, projects, empty
// and loading rows, dividers) and gives every row its height; the height of
// a widget row comes from its widget.
class HomeRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using WidgetHeight = std::function<int(int row, int width)>;

    HomeRowDelegate(const HomeRowsModel *model, WidgetHeight widgetHeight, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A widget row's widget fills its row exactly (the default places an
    // editor on the text part of the item, which runs past the view's right
    // edge and cut off the section headers' count badges).
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The texts the rows show, shared with the tests.
    // Today's time ("HH:mm"; "Today" for a deadline without a time),
    // "Yesterday", else "MMM d" ("MMM d, yyyy" in another year).
    static QString taskDateText(const QDateTime &date, const QDateTime &now);
    static bool isDateOnly(const QDateTime &date);
    static bool isOverdue(const QDateTime &deadline, const QDateTime &now);
    // A project title without its progress cookies ("[2/5]").
    static QString projectTitle(const QString &title);
    // The chip naming a project's area (empty for none).
    static QString areaChipText(const ProjectInfo &project);
    // "Today", "Tomorrow", else "ddd d/M" ("ddd d/M/yy" in another year).
    static QString eventDateText(const QDateTime &start, const QDateTime &now);
    static QString eventTimeText(const DeduplicatedCalendarEvent &event);
    static QString calendarNames(const QStringList &calendars);
    enum class EventTiming { Upcoming, InProgress, Past };
    static EventTiming eventTiming(const DeduplicatedCalendarEvent &event, const QDateTime &now);

private:
    void paintTask(QPainter *p, const QRect &rect, const HomeRow &row, bool hovered, const QWidget *w) const;
    void paintEvent(QPainter *p, const QRect &rect, const HomeRow &row, bool hovered, const QWidget *w) const;
    void paintProjectHeader(QPainter *p, const QRect &rect, const HomeRow &row, bool hovered, const QWidget *w) const;
    void paintStuck(QPainter *p, const QRect &rect, const HomeRow &row, bool hovered, const QWidget *w) const;
    void paintMessage(QPainter *p, const QRect &rect, const HomeRow &row, const QWidget *w) const;

    // The height of one line of the home font at a size and weight. Every
    // row's size is asked for at each layout, tens of thousands in a large
    // tree, and making the font and its metrics for each took most of the
    // time the list took to lay out on the GUI thread; the height is kept
    // per pixel size, which follows the font scale.
    int lineHeight(double size, QFont::Weight weight = QFont::Normal) const;

    const HomeRowsModel *m_model;
    WidgetHeight m_widgetHeight;
    mutable QHash<quint64, int> m_lineHeights;
};
