#include "review/GTDTaskListRowDelegate.h"

#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "review/StateBadge.h"

#include <QPainter>

QString GTDTaskListRowDelegate::stateIcon(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return QStringLiteral("bolt.fill");
    if (state == QLatin1String("WAITING"))
        return QStringLiteral("clock.fill");
    if (state == QLatin1String("SOMEDAY"))
        return QStringLiteral("cloud.fill");
    if (state == QLatin1String("DONE"))
        return QStringLiteral("checkmark.circle.fill");
    return QStringLiteral("circle");
}

QColor GTDTaskListRowDelegate::stateColor(const QString &state)
{
    return StateBadge::color(state);
}

QSize GTDTaskListRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), 12 + QFontMetrics(TextStyle::body()).height() + 4
                                          + QFontMetrics(TextStyle::caption()).height());
}

void GTDTaskListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto task = taskAt(index);
    if (!task)
        return;
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    paintHover(painter, option, 6);
    const QRect inner = option.rect.adjusted(8, 6, -8, -6);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    painter->drawPixmap(QRect(inner.left(), inner.center().y() - 8, 16, 16),
                        SymbolIcon::pixmap(stateIcon(task->state), stateColor(task->state), 16, dpr));
    int right = StateBadge::paint(painter, inner.right(), inner.center().y(), task->state).left() - 12;
    if (task->isFocus) {
        painter->drawPixmap(QRect(right - 12, inner.center().y() - 6, 12, 12),
                            SymbolIcon::pixmap(QStringLiteral("star.fill"), NamedColor::yellow(), 12, dpr));
        right -= 12 + 12;
    }
    const int left = inner.left() + 16 + 12;
    const QFontMetrics body(TextStyle::body());
    painter->setFont(TextStyle::body());
    painter->setPen(theme.text());
    painter->drawText(QRect(left, inner.top(), right - left, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(task->title, Qt::ElideRight, right - left));
    const QFontMetrics caption(TextStyle::caption());
    painter->setFont(TextStyle::caption());
    int x = left;
    const int y = inner.top() + body.height() + 4;
    if (!task->project.isEmpty()) {
        painter->setPen(NamedColor::purple());
        painter->drawText(QRect(x, y, right - x, caption.height()), Qt::AlignLeft | Qt::AlignVCenter, task->project);
        x += caption.horizontalAdvance(task->project) + 8;
    }
    if (!task->area.isEmpty() && x < right) {
        painter->setPen(theme.textSecondary());
        painter->drawText(QRect(x, y, right - x, caption.height()), Qt::AlignLeft | Qt::AlignVCenter, task->area);
    }
    painter->restore();
}

#include "moc_GTDTaskListRowDelegate.cpp"
