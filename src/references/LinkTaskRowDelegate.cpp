/*
 * Sizes and paints one task row from the model's roles. sizeHint and paint share the padding and
 * the 2 px gap between title and project, so a change to the layout in one must be made in the
 * other. Symbols and colours for a state come from LinkToTaskSheet's static functions.
 */
#include "references/LinkTaskRowDelegate.h"

#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "references/LinkTaskListModel.h"
#include "references/LinkToTaskSheet.h"

#include <QPainter>

namespace {
constexpr int kLinkRowPad = 10;
}

// A font 16 px high gives 16 + 2 * 10 + 1 = 37 px, or 16 + 2 + 16 + 21 = 55 px with a project; the
// last pixel is the divider's.
QSize LinkTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    int height = metrics.height();
    if (!index.data(LinkTaskListModel::ProjectRole).toString().isEmpty())
        height += 2 + metrics.height();
    return {200, height + 2 * kLinkRowPad + 1};
}

void LinkTaskRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        QColor hover = theme.accent();
        hover.setAlphaF(0.1);
        p->fillRect(option.rect, hover);
    }
    // The extra pixel at the bottom keeps the divider clear of the content: a 55 px row leaves 34
    // px, just the two 16 px lines and their gap.
    const QRect inner = option.rect.adjusted(kLinkRowPad, kLinkRowPad, -kLinkRowPad, -kLinkRowPad - 1);
    const QString state = index.data(LinkTaskListModel::StateRole).toString();
    const int glyph = 16;
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    p->drawPixmap(QRect(inner.x(), inner.center().y() - glyph / 2, glyph, glyph),
                  SymbolIcon::pixmap(LinkToTaskSheet::stateSymbol(state), LinkToTaskSheet::stateColor(state, option.widget),
                                     glyph, ratio));
    int right = inner.right();
    if (index.data(LinkTaskListModel::LinkedRole).toBool()) {
        p->drawPixmap(QRect(right - glyph + 1, inner.center().y() - glyph / 2, glyph, glyph),
                      SymbolIcon::pixmap(QStringLiteral("link"), NamedColor::blue(), glyph, ratio));
        // The title gives up 24 px for the link symbol, 16 for the glyph and 8 for the gap.
        right -= glyph + 8;
    }
    const int x = inner.x() + glyph + 10;
    const QFontMetrics metrics(option.font);
    const QString project = index.data(LinkTaskListModel::ProjectRole).toString();
    // A title without a project is centred on the row; with one, the two lines start at the top of
    // the inner area.
    int y = project.isEmpty() ? inner.center().y() - metrics.height() / 2 : inner.y();
    p->setFont(option.font);
    p->setPen(theme.text());
    p->drawText(QRect(x, y, right - x, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(index.data().toString(), Qt::ElideRight, right - x));
    if (!project.isEmpty()) {
        y += metrics.height() + 2;
        QFont caption = option.font;
        caption.setPixelSize(qMax(9, metrics.height() - 4));
        p->setFont(caption);
        p->setPen(theme.textSecondary());
        p->drawText(QRect(x, y, right - x, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, project);
    }
    p->setPen(theme.divider());
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

#include "moc_LinkTaskRowDelegate.cpp"
