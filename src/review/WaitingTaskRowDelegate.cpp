/*
 * Paints a waiting task in two lines with the helpers of TaskListRowDelegate: the clock sets the
 * left edge, the title sets the top of the caption line, and the project moves `x` on for the
 * deadline. A row without a task stays blank.
 */
#include "review/WaitingTaskRowDelegate.h"

#include "base/DateText.h"

#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QLocale>
#include <QPainter>

QSize WaitingTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The 4 pixels above and the 4 below that paint() takes off the row.
    return twoLineSizeHint(option, 8);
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
    const int left = paintLeadingSymbol(painter, inner, QStringLiteral("clock.fill"), NamedColor::orange());
    const int y = paintTitle(painter, theme, left, inner.top(), inner.right(), task->title);
    const QFontMetrics caption(TextStyle::caption());
    // Needed when the project is empty: paintCaptionPart() is then skipped, and the date would be
    // drawn in the title's font.
    painter->setFont(TextStyle::caption());
    int x = left;
    if (!task->project.isEmpty())
        x = paintCaptionPart(painter, x, y, inner.right(), task->project, NamedColor::purple());
    if (task->deadline) {
        // Compares the moment, not the day, so a deadline earlier today is already red.
        const QColor color = *task->deadline < QDateTime::currentDateTime() ? NamedColor::red() : theme.textSecondary();
        const int size = caption.height() - 2;
        painter->drawPixmap(QRect(x, y + 1, size, size), SymbolIcon::pixmap(QStringLiteral("flag"), color, size, dpr));
        x += size + 3;
        painter->setPen(color);
        // Converted before the date is taken, since the day can differ: 23:30 UTC is already the
        // next day at UTC+1.
        painter->drawText(QRect(x, y, inner.right() - x, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          DateText::shortDate(task->deadline->toLocalTime().date()));
    }
    painter->restore();
}

#include "moc_WaitingTaskRowDelegate.cpp"
