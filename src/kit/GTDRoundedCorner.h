#pragma once

#include <QFlags>
#include <QPainterPath>
#include <QRectF>

// The corners of a rectangle, named for a top-left origin.
enum class GTDUIRectCornerFlag : int {
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 4,
    BottomRight = 8,
};
Q_DECLARE_FLAGS(GTDUIRectCorner, GTDUIRectCornerFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(GTDUIRectCorner)

// A rectangle with only the chosen corners rounded, for clipping or filling
// a widget's background.
class GTDRoundedCorner
{
public:
    static GTDUIRectCorner allCorners();
    // Clockwise from the top left; corners outside the set stay square.
    static QPainterPath path(const QRectF &rect, qreal radius, GTDUIRectCorner corners);
};
