#pragma once

#include <QFont>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class TaskListModel;
class Theme;
struct TaskItem;

// Paints the task list: a group header (chevron, icon, name, count and one
// small count per active state) and a task row (state icon, state badge,
// focus star, title, project or area, deadline, and a pencil while
// hovered). The cursor's row is drawn in the accent colour; rows of the
// multi-selection get a faint accent fill and a bar at their left edge.
class TaskListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Selection {
        std::function<std::optional<QString>()> cursor;
        std::function<const QSet<QString> &()> selected;
        std::function<int()> dropTargetRow;
    };
    TaskListDelegate(const TaskListModel *model, Selection selection, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the state icon of a task row sits (its click completes the task).
    static QRect stateIconRect(const QRect &rowRect);
    // The space above a header that separates it from the group before.
    static constexpr int groupGap = 12;
    static constexpr int rowIndent = 24;

private:
    void paintHeader(QPainter *p, const QStyleOptionViewItem &option, int row) const;
    void paintTask(QPainter *p, const QStyleOptionViewItem &option, int row) const;
    // The steps of a task row: its fill (returning the colour its texts lie
    // on), the state glyph and badge (returning the x after them), and the
    // deadline and location at the right edge (returning the x before them).
    QColor paintTaskFill(QPainter *p, const QStyleOptionViewItem &option, const Theme &theme, const TaskItem &task,
                         const QRect &rect) const;
    int paintStateBadge(QPainter *p, const Theme &theme, const TaskItem &task, const QRect &line,
                        const QColor &surface) const;
    int paintTrailingBadges(QPainter *p, const Theme &theme, const TaskItem &task, const QRect &line, int left,
                            int right, const QColor &surface) const;

    const TaskListModel *m_model;
    Selection m_selection;
    // The line heights for this font and scale.
    mutable double m_metricsScale = -1;
    mutable QFont m_metricsFont;
    mutable int m_headerLine = 0;
    mutable int m_taskLine = 0;
};
