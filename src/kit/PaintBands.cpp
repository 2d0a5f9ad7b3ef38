#include "kit/PaintBands.h"

#include <QPainter>

#include <cmath>

void PaintBands::drawRoundedRect(QPainter &painter, const QRectF &rect, qreal radius)
{
    // The pen is centred on the outline: half of it lies outside.
    const qreal m = painter.pen().style() == Qt::NoPen ? 0 : painter.pen().widthF() / 2;
    draw(painter, rect.adjusted(-m, -m, m, m), radius + m, [&] { painter.drawRoundedRect(rect, radius, radius); });
}

void PaintBands::draw(QPainter &painter, const QRectF &bounds, qreal cornerRadius, const std::function<void()> &paint)
{
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || bounds.isEmpty()) {
        paint();
        return;
    }
    // Bands lie on whole device pixels, so each pixel is drawn in exactly
    // one of them.
    const QTransform fromDevice = toDevice.inverted();
    const QRectF area = toDevice.mapRect(bounds).adjusted(-1, -1, 1, 1);
    const qreal left = std::floor(area.left());
    const qreal width = std::ceil(area.right()) - left;
    const qreal first = std::floor(area.top());
    const qreal bottom = std::ceil(area.bottom());
    // The rows beside the corners hold the most spans; those of the
    // straight sides between them hold a few each.
    const qreal corner = std::ceil(cornerRadius * std::abs(toDevice.m22())) + 2;
    const qreal straightFrom = first + corner;
    const qreal straightTo = bottom - corner;
    for (qreal top = first; top < bottom;) {
        const int rows = top >= straightFrom && top + sideRows <= straightTo ? sideRows : cornerRows;
        painter.save();
        painter.setClipRect(fromDevice.mapRect(QRectF(left, top, width, rows)), Qt::IntersectClip);
        paint();
        painter.restore();
        top += rows;
    }
}
