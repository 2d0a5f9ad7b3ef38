/*
 * Measures and paints an inbox row as a state badge, a title with an optional age line and a
 * clarify button, and turns a click on that button into a signal. The button is painted, not a
 * widget: layout() derives the rectangles from the row's rectangle and the task, and both paint()
 * and editorEvent() call it, so the clickable area is the painted one. rowHeight() repeats the
 * same fonts and gaps, so a change to the text lines has to be made in both. Tasks are reached
 * only through an InboxTasksModel.
 */
#include "clarify/InboxTaskRowDelegate.h"

#include "base/L.h"
#include "clarify/AddedAgoText.h"
#include "clarify/InboxTasksModel.h"
#include "home/HomeStyle.h"
#include "kit/ListRowPaint.h"
#include "kit/SelectionFill.h"
#include "kit/Contrast.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kInboxRowPadding = 14;
constexpr int kInboxPartGap = 12;
constexpr int kInboxLineGap = 4;
constexpr int kInboxButtonIcon = 14;

// These fonts are asked for again on each call and not kept here, so measuring and painting pick
// up a font change together.
QFont inboxBadgeFont() { return HomeStyle::font(11, QFont::Medium); }
QFont inboxTitleFont() { return HomeStyle::font(15); }
QFont inboxAddedFont() { return HomeStyle::font(12); }
QFont inboxButtonFont() { return HomeStyle::font(13, QFont::Medium); }

QSize inboxBadgeSize(const QString &state)
{
    const QFontMetrics m(inboxBadgeFont());
    // The 16 and 8 are padding for centred text: 8 pixels on each side, 4 above and below.
    return {m.horizontalAdvance(GTDStateStyle::localizedStateName(state)) + 16, m.height() + 8};
}

QSize inboxButtonSize()
{
    const QFontMetrics m(inboxButtonFont());
    // The icon's side is a font's pixel size, computed the same way in paint(). This relies on
    // HomeStyle::font() sizing in pixels, as QFont::pixelSize() is -1 for a font sized in points.
    const int icon = HomeStyle::font(kInboxButtonIcon).pixelSize();
    // The width is 12 pixels of padding, the icon, a gap of 6, the label and 12 more of padding.
    // paint() places the icon and label by the same numbers, so change them together.
    return {icon + 6 + m.horizontalAdvance(L::Home::clarify()) + 24, qMax(m.height(), icon) + 12};
}

// Saves and restores the painter, so the pen and brush set here do not leak into the text drawn
// after a fill.
void inboxFillRounded(QPainter *p, const QRectF &rect, qreal radius, const QColor &color)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawRoundedRect(rect, radius, radius);
    p->restore();
}
} // namespace

InboxTaskRowDelegate::InboxTaskRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// The match is exact and case-sensitive; a state outside these four, an empty one included, gets
// the secondary colour, the only one here that depends on the widget.
QColor InboxTaskRowDelegate::stateColor(const QString &state, const QWidget *widget)
{
    if (state == QLatin1String("NEXT"))
        return NamedColor::green();
    if (state == QLatin1String("TODO"))
        return NamedColor::blue();
    if (state == QLatin1String("WAITING"))
        return NamedColor::orange();
    if (state == QLatin1String("SOMEDAY"))
        return NamedColor::purple();
    return HomeStyle::secondary(widget);
}

int InboxTaskRowDelegate::rowHeight(const TaskItem &task)
{
    int text = QFontMetrics(inboxTitleFont()).height();
    if (task.createdAt)
        text += kInboxLineGap + QFontMetrics(inboxAddedFont()).height();
    // The tallest part decides: text of 36, a button of 32 and a badge of 22 give 36, plus 28 of
    // padding, so 64.
    const int content = qMax(text, qMax(inboxButtonSize().height(), inboxBadgeSize(task.state).height()));
    return content + 2 * kInboxRowPadding;
}

InboxTaskRowDelegate::Layout InboxTaskRowDelegate::layout(const QRect &rect, const TaskItem &task)
{
    Layout l;
    const QRect inner = rect.adjusted(kInboxRowPadding, kInboxRowPadding, -kInboxRowPadding, -kInboxRowPadding);
    const QSize badge = inboxBadgeSize(task.state);
    l.badge = QRect(QPoint(inner.left(), inner.center().y() - badge.height() / 2), badge);
    const QSize button = inboxButtonSize();
    // QRect::right() is the last pixel inside, hence the + 1: with inner.right() at 385 and a
    // width of 100, the button covers 286 to 385.
    l.button = QRect(QPoint(inner.right() - button.width() + 1, inner.center().y() - button.height() / 2), button);
    const int textLeft = l.badge.right() + 1 + kInboxPartGap;
    // With the badge ending at 60 and the button starting at 286, the text starts at 73 and is 201
    // wide, leaving 12 pixels free on both sides. In a row too narrow for text the width stops at
    // 0 instead of going negative.
    const int textWidth = qMax(0, l.button.left() - kInboxPartGap - textLeft);
    const int titleHeight = QFontMetrics(inboxTitleFont()).height();
    // Includes the gap above the age line, so the two lines are centred as one block; the gap is
    // taken off again for the line's own rectangle.
    const int addedHeight = task.createdAt ? kInboxLineGap + QFontMetrics(inboxAddedFont()).height() : 0;
    const int top = inner.center().y() - (titleHeight + addedHeight) / 2;
    l.title = QRect(textLeft, top, textWidth, titleHeight);
    if (task.createdAt)
        l.added = QRect(textLeft, top + titleHeight + kInboxLineGap, textWidth, addedHeight - kInboxLineGap);
    return l;
}

QSize InboxTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const InboxTasksModel *>(index.model());
    // A proxy between the view and the model would fail this cast too, as index.model() is then
    // the proxy.
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    // No wider than the list's viewport: the list gives every row its whole
    // width, and a wider hint only adds a horizontal scroll bar.
    return {ListRowPaint::rowWidth(option), rowHeight(model->task(index.row()))};
}

void InboxTaskRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const InboxTasksModel *>(index.model());
    if (!model)
        return;
    const TaskItem &task = model->task(index.row());
    const QWidget *widget = option.widget;
    const QColor secondary = HomeStyle::secondary(widget);
    // The half-pixel inset keeps the antialiased edge within the row.
    const QRectF rowRect = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // The mark comes from the model's role, not from the view's selection state, because the list
    // runs with NoSelection. The hover tint goes on afterwards and is translucent, so a marked row
    // still shows through it.
    if (index.data(InboxTasksModel::MarkedRole).toBool())
        inboxFillRounded(p, rowRect, 6, SelectionFill::of(ThemeAwareView::themeFor(widget)));
    if (option.state & QStyle::State_MouseOver)
        inboxFillRounded(p, rowRect, 10, HomeStyle::withAlpha(secondary, 0.10));

    const Layout l = layout(option.rect, task);
    p->save();
    inboxFillRounded(p, l.badge, 6, stateColor(task.state, widget));
    p->setFont(inboxBadgeFont());
    p->setPen(Contrast::textOn(stateColor(task.state, widget)));
    p->drawText(l.badge, Qt::AlignCenter, GTDStateStyle::localizedStateName(task.state));

    p->setFont(inboxTitleFont());
    p->setPen(HomeStyle::primary(widget));
    // Elided after OrgInlineText::shown(), so the width measured is that of the text actually
    // drawn.
    p->drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(inboxTitleFont()).elidedText(OrgInlineText::shown(task.title), Qt::ElideRight, l.title.width()));
    if (task.createdAt) {
        // The age is worked out while painting, so it moves on only when the row is repainted;
        // m_now, when set, replaces the system clock.
        const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
        p->setFont(inboxAddedFont());
        p->setPen(secondary);
        p->drawText(l.added, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(inboxAddedFont())
                        .elidedText(AddedAgoText::text(*task.createdAt, now), Qt::ElideRight, l.added.width()));
    }

    inboxFillRounded(p, l.button, 6, NamedColor::green());
    const int icon = HomeStyle::font(kInboxButtonIcon).pixelSize();
    const QPixmap glyph = HomeStyle::symbol(QStringLiteral("arrow.right.circle.fill"), Contrast::textOn(NamedColor::green()), icon,
                                           widget);
    const QRect iconRect(l.button.left() + 12, l.button.center().y() - icon / 2, icon, icon);
    p->drawPixmap(iconRect, glyph);
    p->setFont(inboxButtonFont());
    p->setPen(Contrast::textOn(NamedColor::green()));
    // right() + 7 leaves 6 free pixels after the icon, matching the gap counted in
    // inboxButtonSize().
    p->drawText(QRect(iconRect.right() + 7, l.button.top(), l.button.right() - iconRect.right() - 7, l.button.height()),
                Qt::AlignLeft | Qt::AlignVCenter, L::Home::clarify());
    p->restore();
}

bool InboxTaskRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // Acts on the release of the left button, with the position and option.rect both in viewport
    // coordinates. Returning true marks the event as handled; other events, and clicks elsewhere
    // in the row, go to the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *inbox = qobject_cast<const InboxTasksModel *>(model);
        if (inbox && mouse->button() == Qt::LeftButton
            && layout(option.rect, inbox->task(index.row())).button.contains(mouse->position().toPoint())) {
            Q_EMIT clarifyClicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

#include "moc_InboxTaskRowDelegate.cpp"
