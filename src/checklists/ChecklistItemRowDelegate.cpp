/*
 * Paints a checklist item as one row and answers the tooltip over its outcomes mark. paint reads
 * the item and its branch title from the index, then moves an x position from left to right:
 * indentation, glyph, title, badges, with the outcomes mark pinned to the right edge. The width of
 * the badges and the mark is set aside before the title is elided, so the title gives way first.
 * Badge texts and badge colours come from two separate functions that are matched by position, and
 * the mark's rectangle is shared by painting and hit testing.
 */
#include "checklists/ChecklistItemRowDelegate.h"

#include "base/L.h"
#include "checklists/ChecklistGlyph.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
// The tests here must stay the same, and in the same order, as those in badges(), because paint
// pairs text and colour by index. For an optional item with a branch the colours are purple and
// orange, so index 1 gives orange. An index past the end gives an invalid colour.
QColor itemBadgeColor(int index, const ChecklistItem &item)
{
    // Badges come in the order dynamic, optional, branch; skip the absent ones.
    QList<QColor> colors;
    if (item.type == ChecklistItem::ItemType::Dynamic)
        colors << NamedColor::blue();
    if (item.optional)
        colors << NamedColor::purple();
    if (item.branchId)
        colors << NamedColor::orange();
    return colors.value(index);
}

QRect outcomesMarkRect(const QRect &row)
{
    // QRect::right() is the last pixel inside the row: for a row starting at 0 and 300 wide it is
    // 299, so the mark covers x 277 to 290.
    return QRect(row.right() - 8 - 14, row.center().y() - 7, 14, 14);
}
} // namespace

int ChecklistItemRowDelegate::indentation(qint64 level)
{
    // The cap is applied while the value is still 64-bit, so a huge level cannot overflow the int.
    // Level 3 gives 32, and level 65 or more gives 1024.
    return level >= 2 ? int(std::min<qint64>(level - 1, 64)) * 16 : 0;
}

QStringList ChecklistItemRowDelegate::badges(const ChecklistItem &item, const QString &branchTitle)
{
    QStringList list;
    if (item.type == ChecklistItem::ItemType::Dynamic)
        list << L::Checklist::dynamic();
    if (item.optional)
        list << L::Checklist::optional();
    if (item.branchId)
        list << (branchTitle.isEmpty() ? *item.branchId : branchTitle);
    return list;
}

// The height depends on the body font alone, so rows are equally high whatever their badges or
// outcomes.
QSize ChecklistItemRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), QFontMetrics(TextStyle::body()).height() + 10);
}

void ChecklistItemRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const ChecklistItem item = index.data(ItemRole).value<ChecklistItem>();
    const Theme &theme = ThemeAwareView::themeFor(qobject_cast<const QWidget *>(option.widget));
    const qreal dpr = painter->device()->devicePixelRatioF();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    int x = row.left() + 10 + indentation(item.level);
    const int cy = row.center().y();

    painter->drawPixmap(QRect(x, cy - 6, 12, 12),
                        ChecklistGlyph::pixmap(item.checkable ? QStringLiteral("circle") : QStringLiteral("minus"),
                                               theme.textSecondary(), 12, dpr));
    // The glyph's 12 pixels and a gap of 8.
    x += 12 + 8;

    const QStringList badgeTexts = badges(item, index.data(BranchTitleRole).toString());
    const QFont badgeFont = TextStyle::caption2();
    const QFontMetrics badgeMetrics(badgeFont);
    int badgesWidth = 0;
    // Each badge takes its text, 8 of padding and 8 of gap; the drawing loop below has to use the
    // same figures.
    for (const QString &badge : badgeTexts)
        badgesWidth += badgeMetrics.horizontalAdvance(badge) + 8 + 8;
    const int right = (item.outcomes.isEmpty() ? row.right() - 8 : outcomesMarkRect(row).left() - 8);

    const QFont titleFont = TextStyle::body();
    const QFontMetrics titleMetrics(titleFont);
    // Elision runs on the text as it will be drawn. In a 300 pixel row at level 2 without badges
    // or outcomes, x is 46 and right is 291, which leaves 245 for the title. The floor of 40 keeps
    // part of the title in a very narrow row, where the badges then run further right.
    const QString title = titleMetrics.elidedText(OrgInlineText::shown(item.title), Qt::ElideRight, std::max(40, right - x - badgesWidth));
    painter->setFont(titleFont);
    painter->setPen(item.enabled ? theme.text() : theme.textSecondary());
    const int titleWidth = titleMetrics.horizontalAdvance(title);
    painter->drawText(QRect(x, row.top(), titleWidth + 2, row.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    x += titleWidth + 8;

    // The badge font has to be set again here, since the rectangles below are measured with
    // badgeMetrics.
    painter->setFont(badgeFont);
    for (int i = 0; i < badgeTexts.size(); ++i) {
        const QColor color = itemBadgeColor(i, item);
        const QRect badge(x, cy - badgeMetrics.height() / 2 - 2, badgeMetrics.horizontalAdvance(badgeTexts[i]) + 8,
                          badgeMetrics.height() + 4);
        QColor fill = color;
        fill.setAlphaF(0.2);
        QPainterPath path;
        path.addRoundedRect(badge, 3, 3);
        painter->fillPath(path, fill);
        painter->setPen(color);
        painter->drawText(badge, Qt::AlignCenter, badgeTexts[i]);
        x = badge.right() + 8;
    }
    if (!item.outcomes.isEmpty())
        painter->drawPixmap(outcomesMarkRect(row),
                            ChecklistGlyph::pixmap(QStringLiteral("arrow.triangle.branch"), NamedColor::green(), 14, dpr));
    painter->restore();
}

bool ChecklistItemRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Every tooltip request is answered here, so the base class never shows a tip of its own. Away
    // from the mark, a tip that is still open is hidden.
    if (event->type() == QEvent::ToolTip) {
        const ChecklistItem item = index.data(ItemRole).value<ChecklistItem>();
        if (!item.outcomes.isEmpty() && outcomesMarkRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), L::Checklist::outcomesCount(item.outcomes.size()), view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

#include "moc_ChecklistItemRowDelegate.cpp"
