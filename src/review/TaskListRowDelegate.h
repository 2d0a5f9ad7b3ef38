#pragma once

#include "data/TaskItem.h"

#include <QStyledItemDelegate>

#include <QColor>

#include <functional>
#include <optional>

class QMenu;
class Theme;

// What the task rows of the lists share: the row's task from a source the
// view gives, a hover background, and the shared task context menu on a
// right click. The menu offers no complete toggle, no scheduler and no
// moves (the rows have no callbacks or lists for them); "Build Project from
// Task" only where a row offers it. After a change the menu sends, the
// row's onRefresh runs.
class TaskListRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using Source = std::function<std::optional<TaskItem>(const QModelIndex &index)>;
    TaskListRowDelegate(Source source, std::function<void()> onRefresh, QObject *parent = nullptr);

    // The row's menu for a task, as a child of `owner`; the caller shows it.
    QMenu *menuFor(const TaskItem &task, QWidget *owner) const;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    virtual bool offersBuildProject() const { return false; }
    std::optional<TaskItem> taskAt(const QModelIndex &index) const;
    // The rounded hover background.
    static void paintHover(QPainter *painter, const QStyleOptionViewItem &option, int radius);
    // A row of a title line over a caption line, 4 pixels apart, with
    // `margins` pixels above and below them together; as wide as the view.
    static QSize twoLineSizeHint(const QStyleOptionViewItem &option, int margins);
    // The 16-pixel symbol at the left of `inner`, centred on its height;
    // returns where the text after it starts.
    static int paintLeadingSymbol(QPainter *painter, const QRect &inner, const QString &symbol, const QColor &color);
    // The title in the body font and the theme's text colour at `top`, elided
    // to fit from `left` to `right`; returns the top of the caption line
    // below it.
    static int paintTitle(QPainter *painter, const Theme &theme, int left, int top, int right, const QString &title);
    // One part of the caption line in the caption font and `color`, from `x`
    // and clipped at `right`; returns where the next part starts, 8 pixels on.
    static int paintCaptionPart(QPainter *painter, int x, int top, int right, const QString &text, const QColor &color);

private:
    Source m_source;
    std::function<void()> m_onRefresh;
};
