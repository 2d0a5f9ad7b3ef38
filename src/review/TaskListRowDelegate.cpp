#include "review/TaskListRowDelegate.h"

#include "kit/BuildProjectPresenter.h"
#include "kit/NamedColor.h"
#include "kit/TaskContextMenu.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

TaskListRowDelegate::TaskListRowDelegate(Source source, std::function<void()> onRefresh, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_source(std::move(source))
    , m_onRefresh(std::move(onRefresh))
{
}

std::optional<TaskItem> TaskListRowDelegate::taskAt(const QModelIndex &index) const
{
    return m_source && index.isValid() ? m_source(index) : std::nullopt;
}

QMenu *TaskListRowDelegate::menuFor(const TaskItem &task, QWidget *owner) const
{
    TaskMenuData data;
    data.id = task.id;
    data.title = task.title;
    data.state = task.state;
    data.areaId = task.areaId;
    data.projectId = task.projectId;
    data.file = task.file;
    data.line = task.line;
    data.isFocus = task.isFocus;
    TaskContextMenuCallbacks callbacks;
    callbacks.onRefresh = m_onRefresh;
    if (offersBuildProject())
        callbacks.onBuildProject = BuildProjectPresenter::actionFor(data, owner, m_onRefresh);
    return TaskContextMenu::build(data, callbacks, owner);
}

bool TaskListRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        if (const auto task = taskAt(index)) {
            auto *owner = const_cast<QWidget *>(option.widget);
            QMenu *menu = menuFor(*task, owner);
            menu->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void TaskListRowDelegate::paintHover(QPainter *painter, const QStyleOptionViewItem &option, int radius)
{
    if (!(option.state & QStyle::State_MouseOver))
        return;
    QColor fill = NamedColor::secondary();
    fill.setAlphaF(0.15);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(option.rect), radius, radius);
    painter->restore();
}

#include "moc_TaskListRowDelegate.cpp"
