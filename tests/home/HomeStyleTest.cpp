#include "home/HomeStyle.h"
#include "support/ThreadPoolTaken.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using DrawCapsule = void (*)(QPainter &, const QRectF &, const QColor &, const QString &);

// Capsules of every size of the table, each drawn by `draw`, into one image.
QImage capsules(DrawCapsule draw)
{
    QImage image(640, 720, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    qreal y = 2.5;
    for (qreal height : {14.0, 18.0, 20.0, 24.0, 28.0, 40.0, 64.0}) {
        qreal x = 2.5;
        for (qreal width : {24.0, 60.0, 200.0}) {
            draw(painter, QRectF(x, y, width, height), QColor(0x7a, 0xa2, 0xf7, 200), QStringLiteral("12"));
            x += width + 6;
        }
        draw(painter, QRectF(2.5, y + height + 4, 620, height), QColor(0x9e, 0xce, 0x6a), QStringLiteral("Overdue"));
        y += 2 * height + 12;
    }
    return image;
}

void drawnByHomeStyle(QPainter &painter, const QRectF &rect, const QColor &fill, const QString &text)
{
    HomeStyle::drawCapsule(painter, rect, fill, Qt::black, HomeStyle::font(11), text);
}

// The reference: the capsule as one rounded rectangle.
void drawnInOneGo(QPainter &painter, const QRectF &rect, const QColor &fill, const QString &text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.setPen(Qt::black);
    painter.setFont(HomeStyle::font(11));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace

// Capsules (badges, counts, section labels) are drawn without Qt's global
// thread pool: Qt hands the blending of a shape with many spans to that
// pool and waits, and on a busy machine its threads wait for a core while
// the window waits for them. Here every thread of the pool is taken while
// the capsules are drawn; they come out as one antialiased shape each.
TEST(HomeStyleTest, CapsulesAreDrawnWithoutQtsThreadPool)
{
    const QImage expected = capsules(drawnInOneGo);
    QImage image;
    EXPECT_TRUE(doneWithoutThreadPool([&] { image = capsules(drawnByHomeStyle); }));
    EXPECT_EQ(image, expected);
}
