/*
 * Draws a faint ring with a brighter quarter arc that a timer moves round. Each tick changes the
 * angle and asks for a repaint; the show and hide events start and stop the timer, and the angle
 * is kept between them.
 */
#include "tasks/LoadingSpinner.h"

#include <QPainter>
#include <QPalette>

LoadingSpinner::LoadingSpinner(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 50 ms make one turn in 0.6 seconds.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

QSize LoadingSpinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void LoadingSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void LoadingSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void LoadingSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A diameter of 16 gives a pen of 2; 8 would give 1, so 1.5 is used.
    const qreal pen = qMax(1.5, m_diameter / 8.0);
    // The stroke is centred on its path, so half a pen of inset keeps it inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QColor track = palette().color(QPalette::PlaceholderText);
    track.setAlphaF(0.25);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(palette().color(QPalette::PlaceholderText), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three
    // o'clock: a quarter-circle arc that walks clockwise.
    painter.drawArc(ring, -m_angle * 16, 90 * 16);
}

#include "moc_LoadingSpinner.cpp"
