/*
 * Draws archive rows by hand and turns clicks on them into signals. paint() and editorEvent() have
 * to agree on geometry: both take 4 pixels off the top and bottom of the item's rectangle and pass
 * the rest to restoreButton(), so the painted button and the clickable one coincide. sizeHint()
 * reserves its height from the same fonts and padding that paint() lays out with, so a change to
 * one needs the same change in the other.
 */
#include "review/ArchiveRowDelegate.h"

#include "base/L.h"
#include "home/HomeStyle.h"
#include "kit/NamedColor.h"
#include "kit/SelectionFill.h"
#include "kit/OrgInlineText.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "review/ArchiveFilter.h"
#include "review/ArchiveRowsModel.h"
#include "review/ReviewPaint.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kArchivePad = 12;
// Functions rather than stored fonts, so measuring and painting ask HomeStyle anew and do not hold
// on to an outdated font.
QFont archiveTitleFont() { return HomeStyle::font(14, QFont::Medium); }
QFont archiveMetaFont() { return HomeStyle::font(11); }
QFont archiveButtonFont() { return HomeStyle::font(11); }
} // namespace

QString ArchiveRowDelegate::stateSymbol(const QString &state)
{
    if (state == QLatin1String("DONE"))
        return QStringLiteral("checkmark.circle.fill");
    if (state == QLatin1String("CANCELLED"))
        return QStringLiteral("xmark.circle.fill");
    if (state == QLatin1String("PROJECT"))
        return QStringLiteral("folder.fill");
    // Other states, an empty one included, get the plain circle, which stateColor() pairs with the
    // secondary colour.
    return QStringLiteral("circle");
}

QColor ArchiveRowDelegate::stateColor(const QString &state, const QWidget *widget)
{
    if (state == QLatin1String("DONE"))
        return NamedColor::green();
    if (state == QLatin1String("CANCELLED"))
        return NamedColor::red();
    if (state == QLatin1String("PROJECT"))
        return NamedColor::purple();
    return HomeStyle::secondary(widget);
}

QRect ArchiveRowDelegate::restoreButton(const QRect &row)
{
    const QFontMetrics m(archiveButtonFont());
    const int icon = m.height();
    // Icon, a gap of 4, the label and 10 pixels of padding on either side: a font height of 14 and
    // a label of 40 give 14 + 4 + 40 + 20 = 78.
    const int w = icon + 4 + m.horizontalAdvance(L::Archive::restore()) + 20;
    const int h = m.height() + 10;
    // QRect::right() is left + width - 1, hence the + 1. In a row whose right() is 499, a width of
    // 78 starts at 499 - 12 - 78 + 1 = 410 and ends at 487, 12 short of the row's edge.
    return QRect(row.right() - kArchivePad - w + 1, row.center().y() - h / 2, w, h);
}

QSize ArchiveRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int h = QFontMetrics(archiveTitleFont()).height() + 4 + QFontMetrics(archiveMetaFont()).height();
    // The extra 8 is the gap of 4 above and below that paint() takes off again. Line heights of 17
    // and 14 give h = 35 and a row of 35 + 24 + 8 = 67.
    return {ReviewPaint::rowWidth(option, 500), h + 2 * kArchivePad + 8};
}

void ArchiveRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Whole entries come only from ArchiveRowsModel itself; with a proxy model in between, the
    // cast would fail and the rows would stay blank.
    const auto *model = qobject_cast<const ArchiveRowsModel *>(index.model());
    if (!model)
        return;
    const ArchivedItem &item = model->item(index.row());
    const QWidget *w = option.widget;
    const QColor secondary = HomeStyle::secondary(w);
    const QRect row = option.rect.adjusted(0, 4, 0, -4);
    // The row's fill, which its texts are made readable on.
    QColor under;
    // Selection wins over hover. With neither, under stays invalid, so no fill is painted and the
    // text calls receive an invalid colour.
    if (index.data(ArchiveRowsModel::SelectedRole).toBool())
        under = SelectionFill::of(ThemeAwareView::themeFor(w));
    else if (option.state & QStyle::State_MouseOver)
        under = HomeStyle::withAlpha(secondary, 0.07);
    if (under.isValid())
        ReviewPaint::fillRounded(*p, row, 8, under);

    const int iconSize = qRound(HomeStyle::font(16).pixelSize() * 1.1);
    int x = ReviewPaint::symbol(*p, w, stateSymbol(item.state), stateColor(item.state, w), row.left() + kArchivePad,
                                row, iconSize)
            + 12;
    const QRect button = restoreButton(row);
    // What remains up to 12 pixels before the button: with x at 46 and the button at 410, that is
    // 352.
    const int textWidth = button.left() - 12 - x;
    const int titleH = QFontMetrics(archiveTitleFont()).height();
    const int metaH = QFontMetrics(archiveMetaFont()).height();
    const int top = row.center().y() - (titleH + 4 + metaH) / 2;
    ReviewPaint::text(*p, archiveTitleFont(), HomeStyle::primary(w), OrgInlineText::shown(item.title), x, QRect(x, top, textWidth, titleH),
                      textWidth, under);

    const QRect meta(x, top + titleH + 4, textWidth, metaH);
    const int glyph = metaH - 2;
    // mx walks along the line: each part starts 8 pixels after the one before and gets the width
    // left up to metaRight. The area comes first, so in a narrow row the path and then the date
    // are the first to be left out.
    int mx = x;
    const int metaRight = x + textWidth;
    if (!item.area.isEmpty()) {
        mx = ReviewPaint::symbol(*p, w, QStringLiteral("folder"), secondary, mx, meta, glyph) + 3;
        mx = ReviewPaint::text(*p, archiveMetaFont(), secondary, item.area, mx, meta, metaRight - mx, under) + 8;
    }
    if (!item.archivedAt.isEmpty() && mx < metaRight) {
        mx = ReviewPaint::symbol(*p, w, QStringLiteral("calendar"), secondary, mx, meta, glyph) + 3;
        mx = ReviewPaint::text(*p, archiveMetaFont(), secondary, ArchiveFilters::formatDate(item.archivedAt), mx, meta,
                               metaRight - mx, under)
             + 8;
    }
    if (mx < metaRight && !item.sourceFile.isEmpty()) {
        const QFontMetrics m(archiveMetaFont());
        p->save();
        p->setFont(archiveMetaFont());
        // The path in the secondary colour at 70 % opacity, darkened (or
        // lightened) where that is too faint on the row.
        p->setPen(ReviewPaint::ink(*p, archiveMetaFont(), HomeStyle::withAlpha(secondary, 0.7), under));
        // Eliding in the middle keeps both the start of the path and the file name at its end
        // readable.
        p->drawText(QRect(mx, meta.top(), metaRight - mx, meta.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    m.elidedText(item.sourceFile, Qt::ElideMiddle, metaRight - mx));
        p->restore();
    }

    // The bordered Restore button.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(HomeStyle::withAlpha(secondary, 0.5), 1));
    p->setBrush(HomeStyle::withAlpha(secondary, 0.08));
    // Half a pixel inwards on each side puts the 1-pixel pen on pixel centres, which keeps the
    // antialiased border sharp.
    p->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p->restore();
    const int bIcon = QFontMetrics(archiveButtonFont()).height() - 2;
    int bx = ReviewPaint::symbol(*p, w, QStringLiteral("arrow.uturn.backward"), HomeStyle::primary(w), button.left() + 10,
                                 button, bIcon)
             + 4;
    ReviewPaint::text(*p, archiveButtonFont(), HomeStyle::primary(w), L::Archive::restore(), bx, button,
                      button.right() - bx);
}

bool ArchiveRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            // A release in the 4-pixel gap above or below the row lies outside this smaller
            // rectangle and so counts as a click on the row.
            if (restoreButton(option.rect.adjusted(0, 4, 0, -4)).contains(mouse->position().toPoint()))
                Q_EMIT restoreClicked(index.row());
            else
                Q_EMIT rowClicked(index.row());
            // Reports the click as handled; other buttons and event types go on to the base class.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

#include "moc_ArchiveRowDelegate.cpp"
