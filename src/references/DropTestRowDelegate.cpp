/*
 * Measures and paints one row of the drop test list from the model's display, symbol and URI data.
 * Both methods build on the same font height, 8 px margins and 2 px line gap, so a change to one
 * needs the other changed too.
 */
#include "references/DropTestRowDelegate.h"

#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>

QSize DropTestRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    int height = metrics.height();
    // With a 17 px font height, a row with a URI is 17 + 2 + 17 + 16 = 52 px high, and one without
    // is 33.
    if (!index.data(UriRole).toString().isEmpty())
        height += 2 + metrics.height();
    return {200, height + 16};
}

void DropTestRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    p->save();
    QColor band = theme.text();
    band.setAlphaF(0.03);
    p->fillRect(option.rect, band);
    const QRect inner = option.rect.adjusted(16, 8, -16, -8);
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    p->drawPixmap(QRect(inner.x(), inner.center().y() - 9, 18, 18),
                  SymbolIcon::pixmap(index.data(SymbolRole).toString(), NamedColor::blue(), 18, ratio));
    QFont check = option.font;
    check.setPixelSize(18);
    p->setFont(check);
    p->setPen(NamedColor::green());
    p->drawText(QRect(inner.right() - 24, inner.y(), 24, inner.height()), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("✓"));
    const int x = inner.x() + 28;
    // Stops short of the 24 px check mark box. In a 300 px row starting at 0, x is 44 and the
    // width 283 - 32 - 44 = 207.
    const int width = inner.right() - 32 - x;
    const QFontMetrics metrics(option.font);
    const QString uri = index.data(UriRole).toString();
    // A title without a URI is centred vertically.
    int y = uri.isEmpty() ? inner.center().y() - metrics.height() / 2 : inner.y();
    p->setFont(option.font);
    p->setPen(theme.text());
    p->drawText(QRect(x, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(index.data().toString(), Qt::ElideRight, width));
    if (!uri.isEmpty()) {
        y += metrics.height() + 2;
        QFont caption = option.font;
        // Never below 9 px: a 17 px line gives 13, a 12 px line gives 9.
        caption.setPixelSize(qMax(9, metrics.height() - 4));
        p->setFont(caption);
        p->setPen(theme.textSecondary());
        // Cutting the middle keeps the URI's scheme and its end readable.
        p->drawText(QRect(x, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(caption).elidedText(uri, Qt::ElideMiddle, width));
    }
    p->restore();
}

#include "moc_DropTestRowDelegate.cpp"
