/*
 * Measures and paints the rows of the references list, reading each row from ReferenceListModel by
 * its index. A reference row is painted in a fixed order: the fill, which yields the surface
 * colour the texts are made readable on, then the right side, which yields the x where the left
 * texts must stop, then the type symbol and the texts. sizeHint() repeats the height sums of the
 * painting code, so the fonts and gaps of the two must change together. warningRect() serves both
 * the painting and the tooltip's hit test.
 */
#include "references/ReferenceRowDelegate.h"

#include "base/DateText.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/ListRowPaint.h"
#include "kit/SelectionFill.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "references/ReferenceFilter.h"
#include "references/ReferenceListModel.h"
#include "references/ReferenceTypeStyle.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kRefPadH = 12;
constexpr int kRefPadV = 8;
constexpr int kRefIconBox = 30;
constexpr int kRefGap = 8;

// The size is scaled by the shared font scale and rounded to whole pixels. Measuring and painting
// both take their fonts from here, which keeps widths and heights in step when the scale changes.
QFont refFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(qRound(FontScaleManager::shared().scaled(size)));
    font.setWeight(weight);
    return font;
}
QFont refHeadline() { return refFont(13, QFont::DemiBold); }
QFont refCaption() { return refFont(11); }
QFont refCaption2() { return refFont(10); }
// Used for its height alone: paintReference() takes it as the size of the type symbol.
QFont refTypeGlyph() { return refFont(20); }

QColor refAlpha(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// Draws the symbol as a square of `size` centred in the box: size 24 in a box 30 wide starts 3
// pixels in. The pixmap is asked for at the device's pixel ratio so that it stays sharp on dense
// screens; a name that gives no pixmap draws nothing.
void refSymbol(QPainter *p, const QString &name, const QColor &color, const QRect &box, int size)
{
    const QPixmap pixmap = SymbolIcon::pixmap(name, color, size, p->device() ? p->device()->devicePixelRatioF() : 1.0);
    if (pixmap.isNull())
        return;
    const QRect target(box.x() + (box.width() - size) / 2, box.y() + (box.height() - size) / 2, size, size);
    p->drawPixmap(target, pixmap);
}

struct RefBadge {
    QString symbol;
    QString text;
    QColor color;
};

// The order here is the order seen from left to right: area, project, tasks. An area or project
// whose name the lookup does not find gets no badge, and tasks are shown as a count.
QList<RefBadge> refBadges(const GTDReferenceModel &reference, const ReferenceListModel &model)
{
    QList<RefBadge> badges;
    if (!reference.hasLinks())
        return badges;
    if (const auto area = ReferenceFilter::areaName(reference, model.areas()))
        badges.append({QStringLiteral("folder.fill"), *area, NamedColor::purple()});
    if (const auto project = ReferenceFilter::projectName(reference, model.projects()))
        badges.append({QStringLiteral("doc.text.fill"), *project, NamedColor::blue()});
    if (!reference.links.taskIds.isEmpty())
        badges.append({QStringLiteral("checkmark.circle.fill"), QString::number(reference.links.taskIds.size()),
                       NamedColor::green()});
    return badges;
}

// The time is turned local before its date is taken: 23:30 UTC on the 4th reads as the 5th at
// UTC+2. warningRect() and paintRefRightSide() both measure this text, so they must go on sharing
// it.
QString refDateText(const GTDReferenceModel &reference)
{
    if (!reference.modifiedAt)
        return {};
    return DateText::shortDate(reference.modifiedAt->toLocalTime().date());
}

// A colour made readable (4.5:1) on the surface a row's texts stand on.
struct RefInk {
    // Held by reference, so a RefInk must not outlive the theme it was made from; here it lives
    // for one paint call.
    const Theme &theme;
    QColor surface;
    QColor operator()(const QColor &color) const { return Contrast::readable(color, surface); }
};

// The hover or selection fill behind a row; the surface its texts are read on.
QColor paintRefFill(QPainter *p, const QStyleOptionViewItem &option, const Theme &theme)
{
    // The texts read (4.5:1) on the row's fill over the list's surface.
    QColor surface = ListRowPaint::listBase(option.widget);
    // A widget that yields no usable base colour falls back to the theme's background, so the
    // contrast is still worked out against a real colour.
    if (!surface.isValid())
        surface = theme.background();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;
    if (hovered || selected) {
        // Selection wins over hover when a row has both.
        const QColor fill = selected ? SelectionFill::of(theme) : refAlpha(theme.accent(), 0.1);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(option.rect.adjusted(2, 1, -2, -1), 6, 6);
        // The fill may be translucent, so the texts are judged against the fill laid over the
        // surface and not against either colour alone.
        surface = Contrast::over(fill, surface);
    }
    return surface;
}

// Up to three tag chips from (x, y), and "+N" for the rest.
void paintRefTags(QPainter *p, const QStringList &tags, QPoint at, int rightEdge, const RefInk &ink)
{
    const QFontMetrics chipMetrics(refCaption2());
    p->setFont(refCaption2());
    const int chipHeight = chipMetrics.height() + 4;
    const QColor chipFill = refAlpha(ink.theme.textSecondary(), 0.18);
    int x = at.x();
    for (int i = 0; i < qMin(3, int(tags.size())); ++i) {
        const QString tag = tags.at(i);
        // The 10 extra pixels are the chip's side padding, 5 on each side as the text is centred.
        // A tag 30 wide gives a chip of 40, and the next one starts 44 further on.
        const int w = chipMetrics.horizontalAdvance(tag) + 10;
        // A chip is drawn whole or not at all; the first one that would cross the edge ends the
        // row of chips.
        if (x + w > rightEdge)
            break;
        p->setPen(Qt::NoPen);
        p->setBrush(chipFill);
        p->drawRoundedRect(QRect(x, at.y(), w, chipHeight), 4, 4);
        // The chip adds another layer over the row, so its text needs a contrast check of its own
        // instead of the row's ink.
        p->setPen(Contrast::readable(ink.theme.text(), Contrast::over(chipFill, ink.surface)));
        p->drawText(QRect(x, at.y(), w, chipHeight), Qt::AlignCenter, tag);
        x += w + 4;
    }
    if (tags.size() > 3) {
        p->setPen(ink(ink.theme.textSecondary()));
        p->drawText(QRect(x, at.y(), 40, chipHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("+") + QString::number(tags.size() - 3));
    }
}

// The title, the subtitle and the tag chips, centred as a block in `box`.
void paintRefTexts(QPainter *p, const GTDReferenceModel &reference, const QRect &box, const RefInk &ink)
{
    const QFont headline = refHeadline();
    const QFontMetrics headMetrics(headline);
    const QFont caption = refCaption();
    const QFontMetrics captionMetrics(caption);
    const QString subtitle = reference.displaySubtitle();
    // This sum must match the one in sizeHint(), or the block no longer fits the row. With heights
    // of 16, 14 and 12 for the three fonts, a title, subtitle and tags need 16 + (2 + 14) + (4 +
    // 12 + 4) = 52.
    int textHeight = headMetrics.height();
    if (!subtitle.isEmpty())
        textHeight += 2 + captionMetrics.height();
    if (!reference.tags.isEmpty())
        textHeight += 4 + QFontMetrics(refCaption2()).height() + 4;
    // A title 16 high in a box 52 high starts 18 pixels down.
    int y = box.y() + (box.height() - textHeight) / 2;

    p->setFont(headline);
    p->setPen(ink(ink.theme.text()));
    p->drawText(QRect(box.x(), y, box.width(), headMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                headMetrics.elidedText(reference.title, Qt::ElideRight, box.width()));
    y += headMetrics.height();
    if (!subtitle.isEmpty()) {
        y += 2;
        p->setFont(caption);
        p->setPen(ink(ink.theme.textSecondary()));
        p->drawText(QRect(box.x(), y, box.width(), captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    captionMetrics.elidedText(subtitle, Qt::ElideRight, box.width()));
        y += captionMetrics.height();
    }
    if (!reference.tags.isEmpty())
        paintRefTags(p, reference.tags, QPoint(box.x(), y + 4), box.x() + box.width(), ink);
}
// The date, the broken-link warning and the link badges, from the right edge
// inwards; the x the texts on the left end before.
int paintRefRightSide(QPainter *p, const ReferenceRowDelegate &delegate, const ReferenceListModel &model,
                      const QStyleOptionViewItem &option, const QModelIndex &index, const RefInk &ink)
{
    const GTDReferenceModel &reference = model.row(index.row()).reference;
    // The same insets as in warningRect(); the date and the warning line up because both start
    // from this rectangle.
    const QRect inner = option.rect.adjusted(kRefPadH, kRefPadV, -kRefPadH, -kRefPadV);
    int right = inner.right();
    const QFont caption = refCaption();
    const QFontMetrics captionMetrics(caption);
    const QString date = refDateText(reference);
    if (!date.isEmpty()) {
        const int w = captionMetrics.horizontalAdvance(date);
        p->setFont(caption);
        p->setPen(ink(ink.theme.textTertiary()));
        // QRect::right() is the last pixel inside the rectangle, hence the +1: a text 40 wide
        // ending at 287 starts at 248.
        p->drawText(QRect(right - w + 1, inner.y(), w, inner.height()), Qt::AlignVCenter | Qt::AlignRight, date);
        right -= w + kRefGap;
    }
    // The warning's place comes from warningRect(), which reserves the date's width by itself, so
    // that the tooltip answers exactly where the symbol is drawn.
    const QRect warning = delegate.warningRect(option, index);
    if (!warning.isNull()) {
        refSymbol(p, QStringLiteral("exclamationmark.triangle.fill"), NamedColor::orange(), warning, warning.height());
        right = warning.left() - kRefGap;
    }
    const QList<RefBadge> badges = refBadges(reference, model);
    // Walked backwards because the painting runs from right to left; the badges then read in the
    // order refBadges() gave them.
    for (auto it = badges.crbegin(); it != badges.crend(); ++it) {
        // The cap of 140 keeps a long area or project name from pushing the title out of the row.
        const QString text = captionMetrics.elidedText(it->text, Qt::ElideRight, 140);
        const int w = captionMetrics.horizontalAdvance(text);
        p->setFont(caption);
        p->setPen(ink(it->color));
        p->drawText(QRect(right - w + 1, inner.y(), w, inner.height()), Qt::AlignVCenter | Qt::AlignRight, text);
        // With `right` at 216 and a text 60 wide, the text covers 157 to 216, the symbol 144 to
        // 153, and the next badge ends at 135.
        right -= w + 3;
        refSymbol(p, it->symbol, it->color, QRect(right - 10 + 1, inner.y(), 10, inner.height()), 10);
        right -= 10 + kRefGap;
    }
    return right;
}
} // namespace

// The model is kept as a plain pointer and used without a null check, so it must be given and must
// outlive the delegate's use by the view.
ReferenceRowDelegate::ReferenceRowDelegate(ReferenceListModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

QSize ReferenceRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Rows take the view's width; a small width here keeps the list from
    // ever needing a horizontal scroll bar.
    const int width = 200;
    Q_UNUSED(option);
    const ReferenceListModel::Row &row = m_model->row(index.row());
    // The extra 4 pixels are the gap paintHeader() leaves above the header's rounded box.
    if (row.kind == ReferenceListModel::HeaderRow)
        return {width, QFontMetrics(refHeadline()).height() + 2 * kRefPadV + 4};
    int height = QFontMetrics(refHeadline()).height();
    if (!row.reference.displaySubtitle().isEmpty())
        height += 2 + QFontMetrics(refCaption()).height();
    if (!row.reference.tags.isEmpty())
        height += 4 + QFontMetrics(refCaption2()).height() + 4;
    // A short row is held open by the type symbol's box: a title 16 high gives max(16, 30) + 16 +
    // 1 = 47, while a text block of 52 gives 69.
    return {width, qMax(height, kRefIconBox) + 2 * kRefPadV + 1};
}

void ReferenceRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The helpers change the pen, brush and font freely; this save and the restore at the end keep
    // those changes from reaching the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_model->row(index.row()).kind == ReferenceListModel::HeaderRow)
        paintHeader(painter, option, index);
    else
        paintReference(painter, option, index);
    painter->restore();
}

void ReferenceRowDelegate::paintHeader(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const ReferenceListModel::Row &row = m_model->row(index.row());
    // The top 4 pixels stay unpainted and set the section apart from the row above; sizeHint()
    // allows for them.
    const QRect rect = option.rect.adjusted(0, 4, 0, 0);
    p->setPen(Qt::NoPen);
    p->setBrush(theme.backgroundSecondary());
    p->drawRoundedRect(rect, 6, 6);

    int x = rect.x() + kRefPadH;
    const QFont headline = refHeadline();
    const int glyph = QFontMetrics(headline).height();
    // Sections that cannot be closed get no chevron, and the symbol and title move left into its
    // place. With a headline 16 high in a row at x 0, the title starts at 54 with the chevron and
    // at 34 without.
    if (!m_model->alwaysExpanded()) {
        refSymbol(p, row.expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), theme.textSecondary(),
                  QRect(x, rect.y(), 14, rect.height()), qRound(glyph * 0.7));
        x += 14 + 6;
    }
    // Orange stands for the inbox, the one status the two tests below do not name.
    QColor color = NamedColor::orange();
    if (row.section == GTDReferenceStatus::filed)
        color = NamedColor::blue();
    else if (row.section == GTDReferenceStatus::archived)
        color = theme.textSecondary();
    refSymbol(p, ReferenceListModel::sectionSymbol(row.section), color, QRect(x, rect.y(), glyph, rect.height()), glyph);
    x += glyph + 6;
    p->setFont(headline);
    p->setPen(theme.text());
    const QString title = ReferenceListModel::sectionTitle(row.section);
    const QRect textRect(x, rect.y(), rect.right() - x, rect.height());
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, title);
    // The count starts 6 pixels after the measured title, so it follows the title's length in the
    // current language.
    x += QFontMetrics(headline).horizontalAdvance(title) + 6;
    p->setFont(refFont(12));
    p->setPen(theme.textSecondary());
    p->drawText(QRect(x, rect.y(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                QStringLiteral("(") + QString::number(row.count) + QLatin1Char(')'));
}

// Gives a null rectangle for headers and for references that are not broken; callers test isNull()
// before using it.
QRect ReferenceRowDelegate::warningRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ReferenceListModel::Row &row = m_model->row(index.row());
    if (row.kind != ReferenceListModel::ReferenceRow || !row.reference.isBroken)
        return {};
    const QRect inner = option.rect.adjusted(kRefPadH, kRefPadV, -kRefPadH, -kRefPadV);
    int right = inner.right();
    const QString date = refDateText(row.reference);
    // With the inner edge at 287 and a date 40 wide, the warning ends at 287 - 48 = 239, the same
    // x paintRefRightSide() reaches after drawing the date.
    if (!date.isEmpty())
        right -= QFontMetrics(refCaption()).horizontalAdvance(date) + kRefGap;
    const int size = QFontMetrics(refCaption()).height() + 2;
    return QRect(right - size + 1, inner.center().y() - size / 2, size, size);
}

void ReferenceRowDelegate::paintReference(QPainter *p, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const GTDReferenceModel &reference = m_model->row(index.row()).reference;
    // The fill has to come first, since what is drawn later lies on top of it and needs its
    // surface colour.
    const QColor surface = paintRefFill(p, option, theme);
    const QRect inner = option.rect.adjusted(kRefPadH, kRefPadV, -kRefPadH, -kRefPadV);
    const int right = paintRefRightSide(p, *this, *m_model, option, index, RefInk{theme, surface});

    // Left: the type symbol in a fixed box, then the texts.
    refSymbol(p, ReferenceTypeStyle::symbol(reference.type), ReferenceTypeStyle::color(reference.type),
              QRect(inner.x(), inner.y(), kRefIconBox, inner.height()), QFontMetrics(refTypeGlyph()).height());
    const int textX = inner.x() + kRefIconBox + kRefGap;
    // The floor of 40 keeps the width positive when the badges use up the row, as elidedText() and
    // the rectangles need some width to work with. For a row at x 0 the texts start at 50; with
    // `right` at 135 they get 135 - 50 - 8 = 77.
    paintRefTexts(p, reference, QRect(textX, inner.y(), qMax(40, right - textX - kRefGap), inner.height()),
                  RefInk{theme, surface});
}

bool ReferenceRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const QRect warning = warningRect(option, index);
        // The target is 4 pixels larger on each side than the symbol, which makes it easier to
        // hit.
        if (!warning.isNull() && warning.adjusted(-4, -4, 4, 4).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view, warning);
            return true;
        }
        // Elsewhere on the row the event is still reported as handled. Passing it on would let the
        // base class show the row's ToolTipRole text over the whole row.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

#include "moc_ReferenceRowDelegate.cpp"
