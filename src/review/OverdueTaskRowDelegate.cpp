#include "review/OverdueTaskRowDelegate.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "review/StateBadge.h"

#include <QPainter>

qint64 OverdueTaskRowDelegate::daysOverdue(const TaskItem &task, const QDateTime &now)
{
    if (!task.deadline)
        return 0;
    return task.deadline->secsTo(now) / 86400;
}

QString OverdueTaskRowDelegate::overdueText(qint64 days)
{
    return L::format(QStringLiteral("lists.daysOverdue"), {days});
}

QSize OverdueTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), 8 + QFontMetrics(TextStyle::body()).height() + 4
                                          + QFontMetrics(TextStyle::caption()).height());
}

void OverdueTaskRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto task = taskAt(index);
    if (!task)
        return;
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const QRect inner = option.rect.adjusted(0, 4, 0, -4);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    painter->drawPixmap(QRect(inner.left(), inner.center().y() - 8, 16, 16),
                        SymbolIcon::pixmap(QStringLiteral("flame.fill"), NamedColor::red(), 16, dpr));
    const int right = StateBadge::paint(painter, inner.right(), inner.center().y(), task->state).left() - 12;
    const int left = inner.left() + 16 + 12;
    const QFontMetrics body(TextStyle::body());
    painter->setFont(TextStyle::body());
    painter->setPen(theme.text());
    painter->drawText(QRect(left, inner.top(), right - left, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(task->title, Qt::ElideRight, right - left));
    const QFontMetrics caption(TextStyle::caption());
    painter->setFont(TextStyle::caption());
    const int y = inner.top() + body.height() + 4;
    const QString overdue = overdueText(daysOverdue(*task, QDateTime::currentDateTime()));
    painter->setPen(NamedColor::red());
    painter->drawText(QRect(left, y, right - left, caption.height()), Qt::AlignLeft | Qt::AlignVCenter, overdue);
    const int x = left + caption.horizontalAdvance(overdue) + 8;
    if (!task->project.isEmpty() && x < right) {
        painter->setPen(theme.textSecondary());
        painter->drawText(QRect(x, y, right - x, caption.height()), Qt::AlignLeft | Qt::AlignVCenter, task->project);
    }
    painter->restore();
}

#include "moc_OverdueTaskRowDelegate.cpp"
