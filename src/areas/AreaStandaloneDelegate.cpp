/*
 * Paints a standalone task by taking it from the list widget by row number and passing it to the
 * shared task painter, then draws a divider beneath. It works only in an AreaStandaloneList, as
 * the model's items do not hold the whole task.
 */
#include "areas/AreaStandaloneDelegate.h"

#include "areas/AreaProjectDelegate.h"
#include "areas/AreaStandaloneList.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>

void AreaStandaloneDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto *list = qobject_cast<const AreaStandaloneList *>(option.widget);
    // The list replaces its tasks before it rebuilds the model, so a row can briefly have no task.
    if (!list || index.row() >= list->tasks().size())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    AreaProjectDelegate::TaskLook look;
    look.withMark = false;
    look.hovered = option.state.testFlag(QStyle::State_MouseOver);
    look.showPencil = look.hovered;
    look.titleSize = 14;
    look.glyphSize = 16;
    // The list's mouse handlers trim the row by the same amounts to find the state glyph; both
    // must change together.
    AreaProjectDelegate::paintTask(painter, option.rect.adjusted(0, 1, 0, -2), list->tasks().at(index.row()), look,
                                   option.widget);
    painter->setPen(ThemeAwareView::themeFor(option.widget).divider());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize AreaStandaloneDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), std::max(34, QFontMetrics(TextStyle::scaled(14)).height() + 16));
}

#include "moc_AreaStandaloneDelegate.cpp"
