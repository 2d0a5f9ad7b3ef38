#include "kit/PaintBands.h"
#include "support/ThreadPoolTaken.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct Shape
{
    bool filled;
    qreal penWidth; // 0: no pen
};

// Large antialiased rounded rectangles, filled and outlined as the launch
// card is, at an offset that puts their edges between pixels; each drawn by
// `draw` (given the painter, the rectangle and the bounds its pen reaches).
template<typename Draw>
QImage shapes(qreal ratio, QPointF offset, Draw draw)
{
    QImage image(QSize(420, 760) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(offset);
    qreal y = 4;
    // Filled, filled with a gradient pen, and a wide gradient pen alone.
    for (const Shape &shape : {Shape{true, 0}, Shape{true, 1}, Shape{false, 3}}) {
        const QRectF rect(4.5, y, 400, 220);
        QLinearGradient stroke(rect.topLeft(), rect.bottomRight());
        stroke.setColorAt(0, QColor(255, 255, 255, 40));
        stroke.setColorAt(1, QColor(20, 40, 200, 180));
        p.setPen(shape.penWidth > 0 ? QPen(QBrush(stroke), shape.penWidth) : QPen(Qt::NoPen));
        p.setBrush(shape.filled ? QBrush(QColor(30, 30, 40, 235)) : QBrush(Qt::NoBrush));
        const qreal m = shape.penWidth / 2;
        draw(p, rect, rect.adjusted(-m, -m, m, m));
        y += 240;
    }
    return image;
}

// The largest difference of one colour channel between two images of one
// size. A gradient's colours are worked out along each run of pixels, and a
// run cut short by a band may round one step apart.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
        }
    }
    return largest;
}

} // namespace

// Drawn in bands, large antialiased shapes need none of Qt's global thread
// pool (every thread of it is taken here) and come out as drawn in one go,
// at either pixel ratio and any offset: no seam, no pixel left out or drawn
// twice.
TEST(PaintBandsTest, ShapesComeOutAsDrawnInOneGoWithoutQtsThreadPool)
{
    for (const qreal ratio : {1.0, 2.0}) {
        for (const QPointF offset : {QPointF(0, 0), QPointF(0.5, 0.5), QPointF(3.25, 7.75)}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", offset " << offset.x() << "," << offset.y());
            const QImage expected = shapes(ratio, offset, [](QPainter &p, const QRectF &rect, const QRectF &) {
                p.drawRoundedRect(rect, 20, 20);
            });
            QImage banded;
            EXPECT_TRUE(doneWithoutThreadPool([&] {
                banded = shapes(ratio, offset, [](QPainter &p, const QRectF &rect, const QRectF &bounds) {
                    const qreal pen = (bounds.height() - rect.height()) / 2;
                    PaintBands::draw(p, bounds, 20 + pen, [&] { p.drawRoundedRect(rect, 20, 20); });
                });
            }));
            ASSERT_EQ(banded.size(), expected.size());
            EXPECT_LE(largestChannelDifference(banded, expected), 1);
        }
    }
}
