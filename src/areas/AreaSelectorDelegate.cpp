/*
 * Draws an area row from the model's area and selected roles, and reports the height that drawing
 * needs. Painting settles the row's background first, because the text colours are derived from
 * it, then works from left to right: icon, name with an optional star, and below the name the
 * project count with an optional unread badge. The margins, gaps and fonts in paint() and
 * sizeHint() have to change together, or the lines no longer fit the row.
 */
#include "areas/AreaSelectorDelegate.h"

#include "areas/AreaListModel.h"
#include "base/L.h"
#include "kit/Contrast.h"
#include "kit/SelectionFill.h"
#include "kit/ListRowPaint.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>
#include <QPainterPath>

void AreaSelectorDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AreaInfo area = index.data(AreaListModel::AreaRole).value<AreaInfo>();
    // The chosen area comes from the model, not from the view's own selection state in the option.
    const bool selected = index.data(AreaListModel::SelectedRole).toBool();
    const QWidget *widget = option.widget;
    const Theme &theme = ThemeAwareView::themeFor(widget);
    const qreal dpr = widget ? widget->devicePixelRatioF() : 1.0;

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF rowRect = QRectF(option.rect).adjusted(0, 0, 0, 0);
    QPainterPath clip;
    clip.addRoundedRect(rowRect, 8, 8);
    // The row's fill over the list's base: the surface its texts read on.
    QColor surface = ListRowPaint::listBase(widget);
    // The list may have no usable base colour; the theme background then stands in, so that the
    // contrast steps below start from a valid colour.
    if (!surface.isValid())
        surface = theme.background();
    if (selected) {
        p->fillPath(clip, SelectionFill::of(theme));
        surface = Contrast::over(SelectionFill::of(theme), surface);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor hover = theme.textSecondary();
        hover.setAlphaF(0.08);
        p->fillPath(clip, hover);
        // The hover tint is only 8% opaque, so the text contrast is measured against the tint laid
        // over the base, not against the tint itself.
        surface = Contrast::over(hover, surface);
    }
    const QColor primary = Contrast::readable(theme.text(), surface);
    const QColor secondary = Contrast::readable(theme.textSecondary(), surface);

    const QRect content = option.rect.adjusted(10, 8, -10, -8);
    const QFont iconFont = TextStyle::scaled(17, QFont::DemiBold);
    const QFontMetrics iconMetrics(iconFont);
    // At least one line height wide, so a narrow or empty icon still leaves a column and the names
    // stay clear of the edge.
    const int iconWidth = std::max(iconMetrics.horizontalAdvance(area.icon), iconMetrics.height());
    p->setFont(iconFont);
    p->setPen(primary);
    p->drawText(QRect(content.left(), content.top(), iconWidth, content.height()), Qt::AlignCenter, area.icon);

    int x = content.left() + iconWidth + 12;
    const int right = content.right();
    const QFont nameFont = TextStyle::scaled(15, selected ? QFont::DemiBold : QFont::Normal);
    const QFont countFont = TextStyle::scaled(12);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics countMetrics(countFont);
    // Centres the two lines and their 4 pixel gap as one block: with a content height of 50, a
    // name of 18 and a count of 14, the block starts 7 below the top.
    const int nameTop = content.top() + (content.height() - nameMetrics.height() - 4 - countMetrics.height()) / 2;

    // The star's 12 pixels and its 6 pixel gap are set aside before the name is shortened, so a
    // long name cannot push the star out of the row.
    int starSpace = area.isFocus ? 6 + 12 : 0;
    const QString name = nameMetrics.elidedText(area.name, Qt::ElideRight, std::max(0, right - x - starSpace));
    p->setFont(nameFont);
    p->setPen(primary);
    p->drawText(QPoint(x, nameTop + nameMetrics.ascent()), name);
    if (area.isFocus) {
        // Measured from the shortened name, so the star follows the text actually drawn.
        const int starX = x + nameMetrics.horizontalAdvance(name) + 6;
        p->drawPixmap(QRect(starX, nameTop + (nameMetrics.height() - 12) / 2, 12, 12),
                      SymbolIcon::pixmap(QStringLiteral("star.fill"), NamedColor::yellow(), 12, dpr));
    }

    const int countTop = nameTop + nameMetrics.height() + 4;
    const QString count = L::Projects::projectCount(area.projectCount);
    p->setFont(countFont);
    p->setPen(secondary);
    p->drawText(QPoint(x, countTop + countMetrics.ascent()), count);
    if (area.emailUnreadCount >= 1) {
        const QFont badgeFont = TextStyle::scaled(11, QFont::Medium);
        const QFontMetrics badgeMetrics(badgeFont);
        const QString number = QString::number(area.emailUnreadCount);
        const int glyph = 11;
        // Padding, envelope, gap, number, padding: a number 14 pixels wide makes a badge of 6 + 11
        // + 3 + 14 + 6 = 40.
        const int width = 6 + glyph + 3 + badgeMetrics.horizontalAdvance(number) + 6;
        const int height = badgeMetrics.height() + 6;
        // The badge is centred on the count's line and may reach past it above and below, as its
        // height includes 6 pixels of padding.
        const QRect badge(x + countMetrics.horizontalAdvance(count) + 8,
                          countTop + (countMetrics.height() - height) / 2, width, height);
        QPainterPath pill;
        pill.addRoundedRect(badge, 8, 8);
        p->fillPath(pill, NamedColor::blue());
        p->drawPixmap(QRect(badge.left() + 6, badge.top() + (height - glyph) / 2, glyph, glyph),
                      SymbolIcon::pixmap(QStringLiteral("envelope.fill"), Contrast::textOn(NamedColor::blue()), glyph, dpr));
        p->setFont(badgeFont);
        p->setPen(Contrast::textOn(NamedColor::blue()));
        p->drawText(QRect(badge.left() + 6 + glyph + 3, badge.top(), width, height), Qt::AlignVCenter | Qt::AlignLeft,
                    number);
    }
    p->restore();
}

QSize AreaSelectorDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The bold name font is measured for every row, chosen or not, so choosing an area does not
    // change the row's height.
    const QFontMetrics name(TextStyle::scaled(15, QFont::DemiBold));
    const QFontMetrics count(TextStyle::scaled(12));
    const QFontMetrics icon(TextStyle::scaled(17, QFont::DemiBold));
    // The 16 is the 8 pixel margin paint() takes off at top and bottom. With a name of 18, a count
    // of 14 and an icon of 21, the height is 36 + 16 = 52.
    const int height = std::max(name.height() + 4 + count.height(), icon.height()) + 16;
    return {option.rect.width() > 0 ? option.rect.width() : 200, height};
}

#include "moc_AreaSelectorDelegate.cpp"
