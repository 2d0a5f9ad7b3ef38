/*
 * Sizes and paints the rows of the lists sidebar, reading each row's state from the model's roles
 * and its words, symbol and colour from GTDLists. Height depends on width: the count's badge
 * narrows the text, which decides whether the subtitle takes one line or two, so sizeHint() wraps
 * the subtitle before it can give a height. paint() places the badge first and wraps the subtitle
 * again in the width that remains.
 */
#include "review/ListTypeRowDelegate.h"

#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/SelectionFill.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "review/ListsSidebarModel.h"
#include "review/ReviewPaint.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
QFont listTitleFont() { return HomeStyle::font(13); }
QFont listSubtitleFont() { return HomeStyle::font(10); }
QFont listBadgeFont() { return HomeStyle::font(11, QFont::Medium); }
} // namespace

QSize ListTypeRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = ReviewPaint::rowWidth(option, 240);
    if (index.data(ListsSidebarModel::SeparatorRole).toBool())
        return {width, 17};
    // At least one subtitle line is reserved, even when there is none to show. Of the extra
    // height, 2 is the gap under the title and 4 the margin that paint() takes off above and
    // below.
    const qsizetype lines = std::max<qsizetype>(1, subtitleLines(option, index).size());
    return {width, QFontMetrics(listTitleFont()).height() + 2 + int(lines) * QFontMetrics(listSubtitleFont()).height()
                       + 20 + 4};
}

// A row 240 wide starting at 0 has its inner edges at 12 and 227 and its text at 48, which leaves
// 179. A count takes off its digits' width, 16 of padding inside the badge and a gap of 8. The
// result is never negative.
int ListTypeRowDelegate::textWidth(const QStyleOptionViewItem &option, const QRect &row, qint64 count)
{
    Q_UNUSED(option);
    const QRect inner = row.adjusted(12, 2, -12, -2);
    const int textLeft = inner.left() + 24 + 12;
    int right = inner.right();
    if (count > 0)
        right -= QFontMetrics(listBadgeFont()).horizontalAdvance(QString::number(count)) + 16 + 8;
    return std::max(0, right - textLeft);
}

// Fills lines greedily, word by word. If each character were 1 wide, "aa bb cc dd" in a width of 5
// with two lines would give "aa bb" and "cc dd"; with " ee" added, the second line would be "cc dd
// ee", elided to fit. Runs of spaces count as one, and an empty text gives no lines.
QStringList ListTypeRowDelegate::wrapped(const QString &text, const QFont &font, int width, int maxLines)
{
    const QFontMetrics m(font);
    QStringList lines;
    QString line;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString candidate = line.isEmpty() ? words.at(i) : line + QLatin1Char(' ') + words.at(i);
        // The first word of a line is taken without measuring, so a word wider than the row still
        // gets a line and no empty line is made.
        if (line.isEmpty() || m.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (lines.size() + 1 == maxLines) {
            // The last line takes the rest, elided.
            line = m.elidedText(QStringList(words.mid(i)).join(QLatin1Char(' ')).prepend(line + QLatin1Char(' ')),
                                Qt::ElideRight, width);
            lines.append(line);
            return lines;
        }
        lines.append(line);
        line = words.at(i);
    }
    if (!line.isEmpty())
        lines.append(m.elidedText(line, Qt::ElideRight, width));
    return lines;
}

QStringList ListTypeRowDelegate::subtitleLines(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ListsSidebarModel *>(index.model());
    if (!model || index.data(ListsSidebarModel::SeparatorRole).toBool())
        return {};
    const std::optional<GTDListType> type = model->listAt(index.row());
    if (!type)
        return {};
    QRect row = option.rect;
    // A row that has no width yet is measured as if it were 240 wide, the same figure sizeHint()
    // passes.
    row.setWidth(ReviewPaint::rowWidth(option, row.width() > 0 ? row.width() : 240));
    const int width = textWidth(option, row, index.data(ListsSidebarModel::CountRole).toLongLong());
    return wrapped(GTDLists::subtitle(*type), listSubtitleFont(), width, 2);
}

void ListTypeRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ListsSidebarModel *>(index.model());
    const QWidget *w = option.widget;
    const QColor secondary = HomeStyle::secondary(w);
    if (index.data(ListsSidebarModel::SeparatorRole).toBool() || !model) {
        p->fillRect(QRect(option.rect.left() + 4, option.rect.center().y(), option.rect.width() - 8, 1),
                    HomeStyle::withAlpha(secondary, 0.15));
        return;
    }
    const GTDListType type = *model->listAt(index.row());
    const bool selected = index.data(ListsSidebarModel::SelectedRole).toBool();
    const bool highlight = index.data(ListsSidebarModel::HighlightRole).toBool();
    const qint64 count = index.data(ListsSidebarModel::CountRole).toLongLong();
    // Someday/Maybe has no valid colour of its own and falls back to the secondary one.
    const QColor listColor = GTDLists::color(type).isValid() ? GTDLists::color(type) : secondary;
    const QRectF box = QRectF(option.rect).adjusted(1.5, 2.5, -1.5, -2.5);
    // The row's fill, which its texts are made readable on.
    QColor under;
    if (selected)
        under = SelectionFill::of(ThemeAwareView::themeFor(w));
    else if (option.state & QStyle::State_MouseOver)
        under = HomeStyle::withAlpha(secondary, 0.15);
    // `under` stays invalid for a row neither selected nor hovered; nothing is filled then, and
    // the text calls below receive it as it is.
    if (under.isValid())
        ReviewPaint::fillRounded(*p, box, 8, under);
    const QRect inner = option.rect.adjusted(12, 2, -12, -2);
    const int icon = HomeStyle::font(16).pixelSize();
    ReviewPaint::symbol(*p, w, GTDLists::symbol(type), selected || highlight ? listColor : secondary, inner.left(), inner,
                        icon);
    int textLeft = inner.left() + 24 + 12;
    int right = inner.right();
    if (count > 0) {
        const QString text = QString::number(count);
        const QFontMetrics m(listBadgeFont());
        // QRect::right() is the last pixel inside, hence the + 1: with `right` at 227 and digits
        // 14 wide, the badge is 30 wide and covers 198 to 227, and the text's limit becomes 190.
        const QRect badge(right - m.horizontalAdvance(text) - 16 + 1, inner.center().y() - (m.height() + 4) / 2,
                          m.horizontalAdvance(text) + 16, m.height() + 4);
        ReviewPaint::fillRounded(*p, badge, badge.height() / 2.0,
                                 highlight ? listColor : HomeStyle::withAlpha(secondary, 0.15));
        // Saved and restored so that the badge's font and pen do not carry over to the texts
        // below.
        p->save();
        p->setFont(listBadgeFont());
        p->setPen(highlight ? Contrast::textOn(listColor) : HomeStyle::primary(w));
        p->drawText(badge, Qt::AlignCenter, text);
        p->restore();
        right = badge.left() - 8;
    } else if (index.data(ListsSidebarModel::CountFailedRole).toBool()) {
        // A count that could not be loaded shows a warning, not a 0 (its
        // tip says what it means).
        const int size = QFontMetrics(listBadgeFont()).height();
        ReviewPaint::symbol(*p, w, QStringLiteral("exclamationmark.triangle"), NamedColor::orange(), right - size + 1,
                            inner, size);
        right -= size + 8;
    }
    const int titleH = QFontMetrics(listTitleFont()).height();
    const int subH = QFontMetrics(listSubtitleFont()).height();
    const QStringList lines = wrapped(GTDLists::subtitle(type), listSubtitleFont(), right - textLeft, 2);
    // Centres title and subtitle as one block: a title of 16 and two lines of 12 make 42 with the
    // gap, so the block starts 21 above the centre.
    const int top = inner.center().y() - (titleH + 2 + int(lines.size()) * subH) / 2;
    ReviewPaint::text(*p, listTitleFont(), selected ? HomeStyle::primary(w) : secondary, GTDLists::title(type), textLeft,
                      QRect(textLeft, top, right - textLeft, titleH), right - textLeft, under);
    for (qsizetype i = 0; i < lines.size(); ++i)
        ReviewPaint::text(*p, listSubtitleFont(), secondary, lines.at(i), textLeft,
                          QRect(textLeft, top + titleH + 2 + int(i) * subH, right - textLeft, subH), right - textLeft,
                          under);
}

#include "moc_ListTypeRowDelegate.cpp"
