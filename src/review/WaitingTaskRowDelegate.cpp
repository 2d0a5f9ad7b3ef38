#include "review/WaitingTaskRowDelegate.h"

#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QLocale>
#include <QPainter>

QSize WaitingTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), 8 + QFontMetrics(TextStyle::body()).height() + 4
                                          + QFontMetrics(TextStyle::caption()).height());
}

void WaitingTaskRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto task = taskAt(index);
    if (!task)
        return;
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const QRect inner = option.rect.adjusted(0, 4, 0, -4);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    painter->drawPixmap(QRect(inner.left(), inner.center().y() - 8, 16, 16),
                        SymbolIcon::pixmap(QStringLiteral("clock.fill"), NamedColor::orange(), 16, dpr));
    const int left = inner.left() + 16 + 12;
    const QFontMetrics body(TextStyle::body());
    painter->setFont(TextStyle::body());
    painter->setPen(theme.text());
    painter->drawText(QRect(left, inner.top(), inner.right() - left, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(task->title, Qt::ElideRight, inner.right() - left));
    const QFontMetrics caption(TextStyle::caption());
    painter->setFont(TextStyle::caption());
    int x = left;
    const int y = inner.top() + body.height() + 4;
    if (!task->project.isEmpty()) {
        painter->setPen(NamedColor::purple());
        painter->drawText(QRect(x, y, inner.right() - x, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          task->project);
        x += caption.horizontalAdvance(task->project) + 8;
    }
    if (task->deadline) {
        const QColor color = *task->deadline < QDateTime::currentDateTime() ? NamedColor::red() : theme.textSecondary();
        const int size = caption.height() - 2;
        painter->drawPixmap(QRect(x, y + 1, size, size), SymbolIcon::pixmap(QStringLiteral("flag"), color, size, dpr));
        x += size + 3;
        painter->setPen(color);
        painter->drawText(QRect(x, y, inner.right() - x, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          QLocale().toString(task->deadline->toLocalTime().date(), QLocale::ShortFormat));
    }
    painter->restore();
}

#include "moc_WaitingTaskRowDelegate.cpp"
