#include "shell/LaunchSplashView.h"

#include "base/L.h"
#include "shell/StartupCheckManager.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace {

constexpr double cardWidth = 320;
constexpr double cardHeight = 420;

QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

void ring(QPainter &p, QPointF centre, double diameter, double width, double angle, QColor from, QColor to)
{
    p.save();
    p.translate(centre);
    p.rotate(angle);
    QLinearGradient gradient(QPointF(-diameter / 2, -diameter / 2), QPointF(diameter / 2, diameter / 2));
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    QPen pen(QBrush(gradient), width);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), diameter / 2, diameter / 2);
    p.restore();
}

} // namespace

LaunchSplashView::LaunchSplashView(std::function<void()> onComplete, std::function<void()> onSetupNeeded,
                                   QWidget *parent)
    : QWidget(parent)
    , m_manager(new StartupCheckManager(this))
    , m_onComplete(std::move(onComplete))
    , m_onSetupNeeded(std::move(onSetupNeeded))
    , m_animation(new QTimer(this))
{
    setObjectName(QStringLiteral("LaunchSplashView"));
    m_animation->setInterval(33);
    connect(m_animation, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(m_manager, &StartupCheckManager::checksChanged, this, qOverload<>(&QWidget::update));
    connect(m_manager, &StartupCheckManager::currentStatusChanged, this, qOverload<>(&QWidget::update));
    connect(m_manager, &StartupCheckManager::completed, this, [this](bool needsSetup) {
        if (m_finished)
            return;
        m_finished = true;
        m_animation->stop();
        if (needsSetup) {
            if (m_onSetupNeeded)
                m_onSetupNeeded();
        } else if (m_onComplete) {
            m_onComplete();
        }
    });
}

void LaunchSplashView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void LaunchSplashView::start()
{
    if (m_started)
        return;
    m_started = true;
    m_startedAt = QDateTime::currentMSecsSinceEpoch();
    m_animation->start();
    m_manager->runAllChecks();
}

void LaunchSplashView::paintLogo(QPainter &p, QPointF centre) const
{
    const double t = (QDateTime::currentMSecsSinceEpoch() - m_startedAt) / 1000.0;
    const double outer = std::fmod(t / 8.0, 1.0) * 360.0;
    const double middle = -std::fmod(t / 5.0, 1.0) * 360.0;
    const double inner = std::fmod(t / 3.0, 1.0) * 360.0;
    ring(p, centre, 100, 2.5, outer, rgb(0.4, 0.8, 0.9), rgb(0.2, 0.7, 0.7));
    ring(p, centre, 75, 2.0, middle, rgb(0.9, 0.5, 0.7), rgb(1.0, 0.6, 0.4));
    ring(p, centre, 50, 1.5, inner, rgb(0.5, 0.95, 0.8), rgb(0.3, 0.85, 0.9));
    // The mark in the middle pulses between 1.0 and 1.08 over 1.5 s each way.
    const double phase = std::fmod(t / 1.5, 2.0);
    const double ease = 0.5 - 0.5 * std::cos(M_PI * (phase <= 1.0 ? phase : 2.0 - phase));
    const double scale = 1.0 + 0.08 * ease;
    QLinearGradient gradient(centre - QPointF(11, 11), centre + QPointF(11, 11));
    gradient.setColorAt(0, rgb(0.6, 0.65, 0.95));
    gradient.setColorAt(1, rgb(0.7, 0.5, 0.9));
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    p.setPen(QPen(QBrush(gradient), 1.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath head;
    head.moveTo(-7, 10);
    head.cubicTo(-7, 4, -11, 2, -10, -3);
    head.cubicTo(-9, -10, -2, -12, 3, -11);
    head.cubicTo(9, -10, 11, -4, 10, 1);
    head.lineTo(12, 5);
    head.lineTo(9, 6);
    head.lineTo(9, 9);
    head.lineTo(4, 9);
    head.lineTo(4, 11);
    p.drawPath(head);
    p.drawEllipse(QPointF(0, -3), 4, 4);
    p.restore();
}

void LaunchSplashView::paintChecks(QPainter &p, const QRectF &area) const
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(255 * 0.15)));
    p.drawRoundedRect(area, 10, 10);
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = QColor(primary.red(), primary.green(), primary.blue(), 150);
    double y = area.top() + 12;
    QFont rowFont = font();
    rowFont.setPixelSize(12);
    p.setFont(rowFont);
    const double t = (QDateTime::currentMSecsSinceEpoch() - m_startedAt) / 1000.0;
    for (const StartupCheck &check : m_manager->checks()) {
        const QRectF mark(area.left() + 16, y, 16, 16);
        const QPointF c = mark.center();
        switch (check.status) {
        case StartupCheck::Status::Pending:
            p.setPen(QPen(QColor(secondary.red(), secondary.green(), secondary.blue(), 60), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 6, 6);
            break;
        case StartupCheck::Status::Checking:
            p.setPen(QPen(secondary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(c.x() - 5, c.y() - 5, 10, 10), int(-t * 360 * 16) % (360 * 16), 270 * 16);
            break;
        case StartupCheck::Status::Success:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(52, 199, 89));
            p.drawEllipse(c, 7, 7);
            p.setPen(QPen(Qt::white, 1.8));
            p.drawPolyline(QList<QPointF>{c + QPointF(-3.5, 0), c + QPointF(-1, 2.8), c + QPointF(3.8, -2.6)});
            break;
        case StartupCheck::Status::Failed:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 59, 48));
            p.drawEllipse(c, 7, 7);
            p.setPen(QPen(Qt::white, 1.8));
            p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
            p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
            break;
        }
        p.setPen(check.status == StartupCheck::Status::Failed ? QColor(255, 59, 48) : primary);
        p.drawText(QRectF(mark.right() + 8, y - 2, area.width() - 60, 20), Qt::AlignVCenter | Qt::AlignLeft,
                   check.name);
        y += 16 + 6;
    }
}

void LaunchSplashView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.6)));

    const double elapsed = (QDateTime::currentMSecsSinceEpoch() - m_startedAt) / 1000.0;
    const double opacity = m_started ? std::min(1.0, 1.0 - std::pow(1.0 - std::min(elapsed / 0.3, 1.0), 2.0)) : 0.0;
    p.setOpacity(opacity);

    const QRectF card(width() / 2.0 - cardWidth / 2, height() / 2.0 - cardHeight / 2, cardWidth, cardHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(255 * 0.3)));
    p.drawRoundedRect(card.translated(0, 8).adjusted(-4, -4, 4, 4), 22, 22);
    const QColor base = palette().color(QPalette::Window);
    p.setBrush(QColor(base.red(), base.green(), base.blue(), 235));
    QLinearGradient stroke(card.topLeft(), card.bottomRight());
    stroke.setColorAt(0, QColor(255, 255, 255, int(255 * 0.15)));
    stroke.setColorAt(1, QColor(255, 255, 255, int(255 * 0.05)));
    p.setPen(QPen(QBrush(stroke), 1));
    p.drawRoundedRect(card, 20, 20);

    const QRectF content = card.adjusted(24, 24, -24, -24);
    paintLogo(p, QPointF(content.center().x(), content.top() + 50));

    const QColor primary = palette().color(QPalette::WindowText);
    QFont title = font();
    title.setPixelSize(28);
    title.setWeight(QFont::Thin);
    p.setFont(title);
    p.setPen(primary);
    const double titleTop = content.top() + 100 + 20;
    p.drawText(QRectF(content.left(), titleTop, content.width(), 34), Qt::AlignCenter, QStringLiteral("Tarsel"));
    QFont tagline = font();
    tagline.setPixelSize(10);
    tagline.setWeight(QFont::Medium);
    p.setFont(tagline);
    p.setPen(QColor(primary.red(), primary.green(), primary.blue(), 150));
    p.drawText(QRectF(content.left(), titleTop + 38, content.width(), 14), Qt::AlignCenter, L::App::tagline());

    const double checksTop = titleTop + 38 + 14 + 20 + 8;
    const double checksHeight = 12 + 6 * 16 + 5 * 6 + 12;
    paintChecks(p, QRectF(content.left(), checksTop, content.width(), checksHeight));

    QFont status = font();
    status.setPixelSize(11);
    p.setFont(status);
    p.setPen(QColor(primary.red(), primary.green(), primary.blue(), 150));
    p.drawText(QRectF(content.left(), checksTop + checksHeight + 20, content.width(), 16), Qt::AlignCenter,
               m_manager->currentStatus());
}

#include "moc_LaunchSplashView.cpp"
