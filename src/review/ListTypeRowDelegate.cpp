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
    return {width, QFontMetrics(listTitleFont()).height() + 2 + QFontMetrics(listSubtitleFont()).height() + 20 + 4};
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
    const QColor listColor = GTDLists::color(type).isValid() ? GTDLists::color(type) : secondary;
    const QRectF box = QRectF(option.rect).adjusted(1.5, 2.5, -1.5, -2.5);
    if (selected) {
        ReviewPaint::fillRounded(*p, box, 8, SelectionFill::of(ThemeAwareView::themeFor(w)));
    } else if (option.state & QStyle::State_MouseOver) {
        ReviewPaint::fillRounded(*p, box, 8, HomeStyle::withAlpha(secondary, 0.15));
    }
    const QRect inner = option.rect.adjusted(12, 2, -12, -2);
    const int icon = HomeStyle::font(16).pixelSize();
    ReviewPaint::symbol(*p, w, GTDLists::symbol(type), selected || highlight ? listColor : secondary, inner.left(), inner,
                        icon);
    int textLeft = inner.left() + 24 + 12;
    int right = inner.right();
    if (count > 0) {
        const QString text = QString::number(count);
        const QFontMetrics m(listBadgeFont());
        const QRect badge(right - m.horizontalAdvance(text) - 16 + 1, inner.center().y() - (m.height() + 4) / 2,
                          m.horizontalAdvance(text) + 16, m.height() + 4);
        ReviewPaint::fillRounded(*p, badge, badge.height() / 2.0,
                                 highlight ? listColor : HomeStyle::withAlpha(secondary, 0.15));
        p->save();
        p->setFont(listBadgeFont());
        p->setPen(highlight ? Contrast::textOn(listColor) : HomeStyle::primary(w));
        p->drawText(badge, Qt::AlignCenter, text);
        p->restore();
        right = badge.left() - 8;
    }
    const int titleH = QFontMetrics(listTitleFont()).height();
    const int subH = QFontMetrics(listSubtitleFont()).height();
    const int top = inner.center().y() - (titleH + 2 + subH) / 2;
    ReviewPaint::text(*p, listTitleFont(), selected ? HomeStyle::primary(w) : secondary, GTDLists::title(type), textLeft,
                      QRect(textLeft, top, right - textLeft, titleH), right - textLeft);
    ReviewPaint::text(*p, listSubtitleFont(), secondary, GTDLists::subtitle(type), textLeft,
                      QRect(textLeft, top + titleH + 2, right - textLeft, subH), right - textLeft);
}

#include "moc_ListTypeRowDelegate.cpp"
