/*
 * Gives task rows their context menu and the painting steps they have in common. taskAt() is the
 * way to a row's task, and editorEvent() uses it on a right press to build a menu with menuFor()
 * and show it. The painting helpers chain through their return values: paintLeadingSymbol() gives
 * the left edge for paintTitle(), which gives the top for paintCaptionPart(). paintTitle() and
 * paintCaptionPart() leave their font and pen set on the painter, so a caller that needs the old
 * ones has to save and restore them.
 */
#include "review/TaskListRowDelegate.h"

#include "kit/BuildProjectPresenter.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TaskContextMenu.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"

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
    // An invalid index or an empty source gives no task, and the source is not called in either
    // case.
    return m_source && index.isValid() ? m_source(index) : std::nullopt;
}

QMenu *TaskListRowDelegate::menuFor(const TaskItem &task, QWidget *owner) const
{
    const TaskMenuData data = TaskMenuData::forTask(task);
    TaskContextMenuCallbacks callbacks;
    callbacks.onRefresh = m_onRefresh;
    // The callback stays unset unless the subclass offers the action. m_onRefresh goes into both
    // the menu and this action, so either can refresh the list.
    if (offersBuildProject())
        callbacks.onBuildProject = BuildProjectPresenter::actionFor(data, owner, m_onRefresh);
    return TaskContextMenu::build(data, callbacks, owner);
}

bool TaskListRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // The type is tested before the cast because static_cast does not check that the event is a
    // mouse event.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        if (const auto task = taskAt(index)) {
            // The option hands out a const widget, but the menu needs a parent it can be attached
            // to.
            auto *owner = const_cast<QWidget *>(option.widget);
            QMenu *menu = menuFor(*task, owner);
            // popup() returns at once, while the menu is still open, so the menu has to outlive
            // this call; as a child of `owner` it does. Returning true keeps the press from the
            // base class.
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

QSize TaskListRowDelegate::twoLineSizeHint(const QStyleOptionViewItem &option, int margins)
{
    // With `margins` 8, a body line of 20 and a caption line of 16 the row is 8 + 20 + 4 + 16 = 48
    // high.
    return QSize(option.rect.width(), margins + QFontMetrics(TextStyle::body()).height() + 4
                                          + QFontMetrics(TextStyle::caption()).height());
}

int TaskListRowDelegate::paintLeadingSymbol(QPainter *painter, const QRect &inner, const QString &symbol,
                                            const QColor &color)
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QRect(inner.left(), inner.center().y() - 8, 16, 16), SymbolIcon::pixmap(symbol, color, 16, dpr));
    return inner.left() + 16 + 12;
}

int TaskListRowDelegate::paintTitle(QPainter *painter, const Theme &theme, int left, int top, int right,
                                    const QString &title)
{
    const QFontMetrics body(TextStyle::body());
    painter->setFont(TextStyle::body());
    painter->setPen(theme.text());
    painter->drawText(QRect(left, top, right - left, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(title, Qt::ElideRight, right - left));
    // The same 4-pixel gap that twoLineSizeHint() counts; if only one of them changes, the caption
    // no longer fits the row.
    return top + body.height() + 4;
}

int TaskListRowDelegate::paintCaptionPart(QPainter *painter, int x, int top, int right, const QString &text,
                                          const QColor &color)
{
    const QFontMetrics caption(TextStyle::caption());
    painter->setFont(TextStyle::caption());
    painter->setPen(color);
    painter->drawText(QRect(x, top, right - x, caption.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    // From `x` 36, a text 50 wide puts the next part at 94.
    return x + caption.horizontalAdvance(text) + 8;
}

#include "moc_TaskListRowDelegate.cpp"
