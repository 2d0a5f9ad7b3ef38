#pragma once

#include <QRectF>

#include <functional>

class QPainter;

// Draws an antialiased shape a few device pixel rows at a time. Qt blends a
// shape of many spans on its global thread pool and waits for it; on a busy
// machine the painting thread then waits for the pool's threads to get a
// core. Each band, clipped from the same shape, has few enough spans to be
// blended on the painting thread, and the pixels come out as drawn in one
// go. A painter that is rotated or sheared draws the shape in one go.
class PaintBands
{
public:
    // Calls `paint` once per band of `bounds` (in the painter's coordinates,
    // covering all the shape may touch, its pen included), with the
    // painter clipped to that band. `cornerRadius` is the height of the
    // shape's rounded top and bottom, drawn in the narrowest bands.
    static void draw(QPainter &painter, const QRectF &bounds, qreal cornerRadius, const std::function<void()> &paint);
    // QPainter::drawRoundedRect in bands, with the painter's pen and brush.
    static void drawRoundedRect(QPainter &painter, const QRectF &rect, qreal radius);

    // Device pixel rows drawn at a time beside the corners, and along the
    // straight sides between them (a few spans per row, a wide pen's too).
    static constexpr int cornerRows = 4;
    static constexpr int sideRows = 12;
};
