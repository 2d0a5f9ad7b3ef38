#pragma once

#include <QStyledItemDelegate>

class QPainter;
struct DashboardTask;

// Paints the rows of the area's project list: a project's header (chevron,
// focus star, title, effort total, tasks completed this week and the done
// and total counts), its filter bar, its task rows (selection mark, state
// glyph and badge, title, effort, deadline, a pencil while hovered) and the
// row that adds a task. Task rows of standalone tasks use the same painter
// without the selection mark.
class AreaProjectDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit AreaProjectDelegate(QObject *parent = nullptr);

    // Where a task row's selection mark and state glyph are, for clicks.
    static QRect selectionMarkRect(const QRect &row);
    static QRect stateGlyphRect(const QRect &row, bool withMark);
    static QRect chevronRect(const QRect &row);
    static QRect filterPillRect(const QRect &row);
    // Where the add-task row draws its plus and placeholder.
    static QRect addTaskRestRect(const QRect &row);

    struct TaskLook {
        bool withMark = true;
        bool selected = false;
        bool focused = false;
        bool hovered = false;
        bool showPencil = false;
        int titleSize = 12;
        int glyphSize = 12;
    };
    static void paintTask(QPainter *painter, const QRect &row, const DashboardTask &task, const TaskLook &look,
                          const QWidget *widget);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // How many tasks are selected in the whole dashboard (hides the pencil).
    void setSelectedCount(qsizetype count) { m_selectedCount = count; }
    // While a project row opens or closes, only the top `pixels` of its
    // rows show: the rows past them have no height, the one across the edge
    // is cut. -1 shows every row whole.
    void setReveal(int projectRow, int pixels);
    int revealRow() const { return m_revealRow; }
    // A row's height when whole.
    int fullHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    void paintProject(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintFilterBar(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintAddTask(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    qsizetype m_selectedCount = 0;
    int m_revealRow = -1;
    int m_revealPixels = 0;
};
