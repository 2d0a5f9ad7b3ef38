/*
 * Builds a closed outline by walking the rectangle's sides and, at each corner, either turning
 * through an arc or going to the point itself.
 */
#include "kit/GTDRoundedCorner.h"

GTDUIRectCorner GTDRoundedCorner::allCorners()
{
    return GTDUIRectCornerFlag::TopLeft | GTDUIRectCornerFlag::TopRight | GTDUIRectCornerFlag::BottomLeft
        | GTDUIRectCornerFlag::BottomRight;
}

QPainterPath GTDRoundedCorner::path(const QRectF &rect, qreal radius, GTDUIRectCorner corners)
{
    const qreal minX = rect.left();
    const qreal minY = rect.top();
    const qreal maxX = rect.right();
    const qreal maxY = rect.bottom();
    // Not limited to the rectangle: two arcs on one side fit only while twice the radius is no
    // longer than that side.
    const qreal r = radius;
    const qreal d = 2 * r;

    // Each rounded corner is a quarter circle turning clockwise on screen
    // (Qt's angles run counter-clockwise, hence the negative sweeps).
    QPainterPath p;
    // Starts past the top left arc, which is drawn last and ends at this very point.
    if (corners.testFlag(GTDUIRectCornerFlag::TopLeft))
        p.moveTo(minX + r, minY);
    else
        p.moveTo(minX, minY);

    if (corners.testFlag(GTDUIRectCornerFlag::TopRight)) {
        p.lineTo(maxX - r, minY);
        // For a rectangle from 0,0 to 100,40 and radius 8, the arc's box starts at 84,0 and is 16
        // wide; the arc runs from 92,0 to 100,8.
        p.arcTo(QRectF(maxX - d, minY, d, d), 90, -90);
    } else {
        p.lineTo(maxX, minY);
    }

    if (corners.testFlag(GTDUIRectCornerFlag::BottomRight)) {
        p.lineTo(maxX, maxY - r);
        p.arcTo(QRectF(maxX - d, maxY - d, d, d), 0, -90);
    } else {
        p.lineTo(maxX, maxY);
    }

    if (corners.testFlag(GTDUIRectCornerFlag::BottomLeft)) {
        p.lineTo(minX + r, maxY);
        p.arcTo(QRectF(minX, maxY - d, d, d), 270, -90);
    } else {
        p.lineTo(minX, maxY);
    }

    if (corners.testFlag(GTDUIRectCornerFlag::TopLeft)) {
        p.lineTo(minX, minY + r);
        p.arcTo(QRectF(minX, minY, d, d), 180, -90);
    } else {
        p.lineTo(minX, minY);
    }
    p.closeSubpath();
    return p;
}
