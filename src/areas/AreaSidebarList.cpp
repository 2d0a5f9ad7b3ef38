/*
 * Lets the user reorder areas by dragging one row onto another. Starting a drag packs the model's
 * mime data with a painted preview; the enter and move handlers accept only drags of that format
 * from this process; the drop reads the dragged id back and hands it, with the id of the row under
 * the pointer, to the model. The view moves no rows itself, so the order changes only through the
 * model's dropArea().
 */
#include "areas/AreaSidebarList.h"

#include "areas/AreaListModel.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

AreaSidebarList::AreaSidebarList(QWidget *parent)
    : QListView(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // A row must be selectable for the view to start dragging it; the
    // delegate paints the chosen area, not the selection.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setSpacing(2);
    setViewportMargins(6, 6, 6, 6);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void AreaSidebarList::startDrag(Qt::DropActions supportedActions)
{
    // Without a current row, the row under the pointer is dragged.
    const QModelIndex index = currentIndex().isValid() ? currentIndex() : indexAt(mapFromGlobal(QCursor::pos()));
    if (!index.isValid())
        return;
    QMimeData *mime = model()->mimeData({index});
    if (!mime)
        return;
    const AreaInfo area = index.data(AreaListModel::AreaRole).value<AreaInfo>();
    const QFont font = TextStyle::scaled(13, QFont::Medium);
    const QFontMetrics metrics(font);
    const QString text = area.icon + QStringLiteral("  ") + area.name;
    const QSize size(metrics.horizontalAdvance(text) + 24, metrics.height() + 12);
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels and then given the ratio, so painting stays in logical
    // units: a 104 by 28 preview at ratio 2 has 208 by 56 pixels.
    QPixmap preview(size * dpr);
    preview.setDevicePixelRatio(dpr);
    preview.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the drag.
        QPainter p(&preview);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = NamedColor::purple();
        fill.setAlphaF(0.3);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 6, 6);
        p.fillPath(pill, fill);
        p.setFont(font);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    }
    auto *drag = new QDrag(this);
    // The drag takes ownership of the mime data here.
    drag->setMimeData(mime);
    drag->setPixmap(preview);
    drag->setHotSpot(QPoint(12, size.height() / 2));
    // Runs until the drag ends. Unlike the base class's startDrag(), nothing is removed from the
    // model after a move.
    drag->exec(supportedActions, Qt::MoveAction);
}

namespace {
bool isOwnAreaDrag(const QDropEvent *event)
{
    // Qt gives no source for a drag that began in another application, so those fail here even if
    // they carry the same format.
    return event->source() && event->mimeData()->hasFormat(QString::fromLatin1(AreaListModel::mimeType));
}
} // namespace

void AreaSidebarList::dragEnterEvent(QDragEnterEvent *event)
{
    if (isOwnAreaDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AreaSidebarList::dragMoveEvent(QDragMoveEvent *event)
{
    if (isOwnAreaDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AreaSidebarList::dropEvent(QDropEvent *event)
{
    auto *areas = qobject_cast<AreaListModel *>(model());
    const QModelIndex target = indexAt(event->position().toPoint());
    // A drop in the spacing between rows or below the last one has no target and is refused.
    if (!isOwnAreaDrag(event) || !areas || !target.isValid()) {
        event->ignore();
        return;
    }
    const QString fromId = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(AreaListModel::mimeType)));
    // The view's row is used as an index into the model's area list, so the two must keep the same
    // order.
    if (areas->dropArea(fromId, areas->areas().at(target.row()).id))
        event->acceptProposedAction();
    else
        event->ignore();
}

#include "moc_AreaSidebarList.cpp"
