/*
 * Draws a history row as two lines of text over a divider, taking the HistoryEntry from the index
 * under EntryRole. sizeHint() and paint() share the same margins and line gap, so a change to the
 * layout in one has to be matched in the other.
 */
#include "checklists/HistoryEntryRowDelegate.h"

#include "base/DateText.h"
#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QLocale>
#include <QPainter>

QString HistoryEntryRowDelegate::completionText(const HistoryEntry &entry)
{
    const QString word = L::Projects::completed().toLower();
    const auto percent = entry.completionPercent();
    if (!percent)
        return word;
    return QString::number(*percent) + QStringLiteral("% ") + word;
}

QSize HistoryEntryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The 14 covers the 5 pixel margins above and below and the 2 pixel gap between the lines that
    // paint() uses, with 2 pixels to spare.
    return QSize(option.rect.width(),
                 QFontMetrics(TextStyle::body()).height() + QFontMetrics(TextStyle::caption()).height() + 14);
}

void HistoryEntryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // An index that holds no entry yields a default one, with invalid dates, no minutes and a rate
    // of zero.
    const HistoryEntry entry = index.data(EntryRole).value<HistoryEntry>();
    const Theme &theme = ThemeAwareView::themeFor(qobject_cast<const QWidget *>(option.widget));
    painter->save();
    const QRect row = option.rect.adjusted(12, 5, -12, -5);
    QFont dateFont = TextStyle::body();
    dateFont.setWeight(QFont::Medium);
    const QFont captionFont = TextStyle::caption();
    const int half = QFontMetrics(dateFont).height();
    const QRect upper(row.left(), row.top(), row.width(), half);
    const QRect lower(row.left(), row.top() + half + 2, row.width(), QFontMetrics(captionFont).height());
    const QLocale locale = DateText::locale();
    // Converted once, so that the day and the time below it both come from local time and agree
    // around midnight.
    const QDateTime started = entry.startedAt.toLocalTime();

    painter->setFont(dateFont);
    painter->setPen(theme.text());
    painter->drawText(upper, Qt::AlignLeft | Qt::AlignVCenter, DateText::shortDate(started.date()));
    painter->setPen(NamedColor::blue());
    painter->drawText(upper, Qt::AlignRight | Qt::AlignVCenter, entry.formattedDuration());
    painter->setFont(captionFont);
    painter->setPen(theme.textSecondary());
    painter->drawText(lower, Qt::AlignLeft | Qt::AlignVCenter, locale.toString(started.time(), QLocale::ShortFormat));
    painter->drawText(lower, Qt::AlignRight | Qt::AlignVCenter, completionText(entry));
    painter->setPen(theme.divider());
    // Drawn along option.rect rather than the inset row, so the divider spans the full width.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

#include "moc_HistoryEntryRowDelegate.cpp"
