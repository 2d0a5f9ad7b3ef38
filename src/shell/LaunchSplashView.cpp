#include "shell/LaunchSplashView.h"

#include "base/L.h"
#include "kit/PaintBands.h"
#include "shell/StartupCheckManager.h"

#include <QDateTime>
#include <QImage>
#include <QtMath>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double cardWidth = 320;
constexpr double cardHeight = 420;
// The card fades in over this long after the start.
constexpr double fadeInSeconds = 0.3;
// The check rows: a 16-pixel mark each, 6 pixels apart, below a 12-pixel margin.
constexpr double checkMark = 16;
constexpr double checkPitch = checkMark + 6;
constexpr double checksMargin = 12;

QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// The logo's three rings round the mark: each turns, and its colours with
// it, once a period (a negative one turns the other way).
struct Ring
{
    double diameter;
    double width;
    double period;
    QColor from;
    QColor to;
};

const Ring rings[] = {
    {100, 2.5, 8.0, rgb(0.4, 0.8, 0.9), rgb(0.2, 0.7, 0.7)},
    {75, 2.0, -5.0, rgb(0.9, 0.5, 0.7), rgb(1.0, 0.6, 0.4)},
    {50, 1.5, 3.0, rgb(0.5, 0.95, 0.8), rgb(0.3, 0.85, 0.9)},
};

// The square the rings and the mark are drawn in, round the logo's centre.
constexpr double logoSide = 106;
// The mark in the middle: a head in profile, drawn at this many sizes as it
// pulses, in a square this wide.
constexpr int markSizes = 17;
constexpr double markSide = 32;

// Qt's raster engine hands a blend of more than about 96 rows (a fill, a
// pixmap, an outline) to its global thread pool in parts and waits for them
// all: on a busy machine the wait for those threads, and waking them, costs
// the window more than the blend itself. Painted in bands of at most 32
// device rows, every part is blended on this thread.
constexpr int bandRows = 32;

template<typename Paint>
void inBands(const QRect &area, double ratio, Paint paint)
{
    const int rows = std::max(1, int(bandRows / ratio));
    for (int top = area.top(); top <= area.bottom(); top += rows)
        paint(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)));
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
    connect(m_animation, &QTimer::timeout, this, &LaunchSplashView::animate);
    // The backdrop and the card's still parts never change: a change of the
    // checks repaints their rows and the status line.
    const auto repaintChecks = [this] { update(checksRegion()); };
    connect(m_manager, &StartupCheckManager::checksChanged, this, repaintChecks);
    connect(m_manager, &StartupCheckManager::currentStatusChanged, this, repaintChecks);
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

void LaunchSplashView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The card's face is drawn in the colours and the font it had.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange)
        m_cardFace = QPixmap();
}

QRectF LaunchSplashView::cardRect() const
{
    // On whole pixels, so that the card's face is copied, not resampled.
    return QRectF(std::floor((width() - cardWidth) / 2), std::floor((height() - cardHeight) / 2), cardWidth,
                  cardHeight);
}

QRectF LaunchSplashView::contentRect() const
{
    return cardRect().adjusted(24, 24, -24, -24);
}

QPointF LaunchSplashView::logoCentre() const
{
    const QRectF content = contentRect();
    return QPointF(content.center().x(), content.top() + 50);
}

double LaunchSplashView::titleTop() const
{
    return contentRect().top() + 100 + 20;
}

QRectF LaunchSplashView::checksRect() const
{
    const QRectF content = contentRect();
    const double checksHeight = checksMargin + 6 * checkMark + 5 * 6 + checksMargin;
    return QRectF(content.left(), titleTop() + 38 + 14 + 20 + 8, content.width(), checksHeight);
}

QRectF LaunchSplashView::statusRect() const
{
    const QRectF content = contentRect();
    return QRectF(content.left(), checksRect().bottom() + 20, content.width(), 16);
}

QRectF LaunchSplashView::checkMarkRect(const QRectF &checks, qsizetype index)
{
    return QRectF(checks.left() + 16, checks.top() + checksMargin + double(index) * checkPitch, checkMark, checkMark);
}

QRegion LaunchSplashView::cardRegion() const
{
    // The card with its shadow below it.
    const QRectF card = cardRect();
    return QRegion(card.united(card.translated(0, 8).adjusted(-4, -4, 4, 4)).toAlignedRect().adjusted(-2, -2, 2, 2));
}

QRegion LaunchSplashView::checksRegion() const
{
    const QRectF card = cardRect();
    const QRectF rows(card.left(), checksRect().top(), card.width(), statusRect().bottom() - checksRect().top());
    return QRegion(rows.toAlignedRect().adjusted(-2, -2, 2, 2));
}

QRegion LaunchSplashView::animatedRegion() const
{
    if (m_started && (QDateTime::currentMSecsSinceEpoch() - m_startedAt) / 1000.0 < fadeInSeconds + 0.1)
        return cardRegion();
    // Then only the turning rings round the pulsing mark (the outer ring is
    // 100 pixels across, its pen 2.5 wide) and the spinner of each check
    // under way move.
    const QPointF centre = logoCentre();
    QRegion region(QRectF(centre - QPointF(53, 53), QSizeF(106, 106)).toAlignedRect());
    const QRectF checks = checksRect();
    const QList<StartupCheck> &all = m_manager->checks();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].status == StartupCheck::Status::Checking)
            region += checkMarkRect(checks, i).toAlignedRect().adjusted(-2, -2, 2, 2);
    return region;
}

void LaunchSplashView::animate()
{
    update(animatedRegion());
}

const QImage &LaunchSplashView::ringsAt(double seconds, double ratio)
{
    // What a ring covers of each pixel is drawn once; a frame colours it.
    const int side = qCeil(logoSide * ratio);
    if (m_ringCoverage.size() != qsizetype(std::size(rings)) || m_ringsFrame.width() != side) {
        m_ringCoverage.clear();
        for (const Ring &ring : rings) {
            QImage coverage(side, side, QImage::Format_ARGB32_Premultiplied);
            coverage.fill(Qt::transparent);
            QPainter p(&coverage);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(ratio, ratio);
            p.setPen(QPen(Qt::white, ring.width));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(logoSide / 2, logoSide / 2), ring.diameter / 2, ring.diameter / 2);
            p.end();
            m_ringCoverage.append(coverage);
        }
        m_ringsFrame = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    }
    m_ringsFrame.fill(Qt::transparent);
    for (qsizetype i = 0; i < m_ringCoverage.size(); ++i) {
        const Ring &ring = rings[i];
        // The ring's gradient runs from its top left to its bottom right
        // corner, turned with the ring: a pixel's place along it is the sum
        // of its coordinates turned back by the ring's angle.
        const double angle = std::fmod(seconds / std::abs(ring.period), 1.0) * 2 * M_PI * (ring.period < 0 ? -1 : 1);
        const double along_x = (std::cos(angle) - std::sin(angle)) / (2 * ring.diameter);
        const double along_y = (std::cos(angle) + std::sin(angle)) / (2 * ring.diameter);
        const double from[] = {ring.from.redF(), ring.from.greenF(), ring.from.blueF()};
        const double to[] = {ring.to.redF(), ring.to.greenF(), ring.to.blueF()};
        const QImage &coverage = m_ringCoverage.at(i);
        for (int y = 0; y < side; ++y) {
            const auto *covered = reinterpret_cast<const QRgb *>(coverage.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(m_ringsFrame.scanLine(y));
            const double py = (y + 0.5) / ratio - logoSide / 2;
            for (int x = 0; x < side; ++x) {
                const int a = qAlpha(covered[x]);
                if (a == 0)
                    continue;
                const double px = (x + 0.5) / ratio - logoSide / 2;
                const double t = std::clamp(0.5 + px * along_x + py * along_y, 0.0, 1.0);
                const auto channel = [&](int c) { return (from[c] + (to[c] - from[c]) * t) * a; };
                // Over what the rings drawn before left there.
                const QRgb under = out[x];
                const int keep = 255 - a;
                out[x] = qRgba(int(channel(0) + 0.5) + qRed(under) * keep / 255,
                               int(channel(1) + 0.5) + qGreen(under) * keep / 255,
                               int(channel(2) + 0.5) + qBlue(under) * keep / 255, a + qAlpha(under) * keep / 255);
            }
        }
    }
    // The mark in the middle pulses between 1.0 and 1.08 times its size
    // over 1.5 s each way.
    const double phase = std::fmod(seconds / 1.5, 2.0);
    const double ease = 0.5 - 0.5 * std::cos(M_PI * (phase <= 1.0 ? phase : 2.0 - phase));
    const QImage &mark = markAt(ease, ratio);
    const int offset = qRound((logoSide - markSide) / 2 * ratio);
    for (int y = 0; y < mark.height() && y + offset < side; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(mark.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(m_ringsFrame.scanLine(y + offset)) + offset;
        for (int x = 0; x < mark.width() && x + offset < side; ++x) {
            const int keep = 255 - qAlpha(in[x]);
            if (keep == 255)
                continue;
            const QRgb under = out[x];
            out[x] = qRgba(qRed(in[x]) + qRed(under) * keep / 255, qGreen(in[x]) + qGreen(under) * keep / 255,
                           qBlue(in[x]) + qBlue(under) * keep / 255, qAlpha(in[x]) + qAlpha(under) * keep / 255);
        }
    }
    m_ringsFrame.setDevicePixelRatio(ratio);
    return m_ringsFrame;
}

const QImage &LaunchSplashView::markAt(double grown, double ratio)
{
    const int side = qCeil(markSide * ratio);
    if (m_marks.size() != markSizes || m_marks.first().width() != side) {
        m_marks.clear();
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
        for (int k = 0; k < markSizes; ++k) {
            QImage mark(side, side, QImage::Format_ARGB32_Premultiplied);
            mark.fill(Qt::transparent);
            QPainter p(&mark);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(ratio, ratio);
            p.translate(markSide / 2, markSide / 2);
            const double scale = 1.0 + 0.08 * k / (markSizes - 1);
            p.scale(scale, scale);
            p.setPen(QPen(rgb(0.6, 0.65, 0.95), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(head);
            p.drawEllipse(QPointF(0, -3), 4, 4);
            p.end();
            m_marks.append(mark);
        }
    }
    return m_marks.at(std::clamp(qRound(grown * (markSizes - 1)), 0, markSizes - 1));
}

void LaunchSplashView::paintLogo(QPainter &p, QPointF centre)
{
    const double t = (QDateTime::currentMSecsSinceEpoch() - m_startedAt) / 1000.0;
    const double ratio = devicePixelRatioF();
    const QImage &turned = ringsAt(t, ratio);
    const QPointF corner = centre - QPointF(logoSide / 2, logoSide / 2);
    const QRect area = QRectF(corner, QSizeF(logoSide, logoSide)).toAlignedRect();
    inBands(area, ratio, [&](const QRect &band) {
        p.drawImage(QRectF(band), turned,
                    QRectF((QPointF(band.topLeft()) - corner) * ratio, QSizeF(band.size()) * ratio));
    });
}

void LaunchSplashView::paintChecks(QPainter &p, const QRectF &area, const QRectF &exposed) const
{
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = QColor(primary.red(), primary.green(), primary.blue(), 150);
    QFont rowFont = font();
    rowFont.setPixelSize(12);
    p.setFont(rowFont);
    const double t = (QDateTime::currentMSecsSinceEpoch() - m_startedAt) / 1000.0;
    const QList<StartupCheck> &checks = m_manager->checks();
    for (qsizetype i = 0; i < checks.size(); ++i) {
        const StartupCheck &check = checks[i];
        const QRectF mark = checkMarkRect(area, i);
        const double y = mark.top();
        if (!exposed.intersects(QRectF(area.left(), y - 3, area.width(), checkPitch)))
            continue;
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
    }
}

void LaunchSplashView::prepareCard()
{
    cardFace();
}

void LaunchSplashView::prepareLogo()
{
    ringsAt(0, devicePixelRatioF());
}

const QPixmap &LaunchSplashView::cardFace()
{
    const double ratio = devicePixelRatioF();
    if (!m_cardFace.isNull() && m_cardFace.devicePixelRatio() == ratio)
        return m_cardFace;
    const QRect face = cardRegion().boundingRect();
    QPixmap pixmap((QSizeF(face.size()) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-face.topLeft());
    paintCardFace(p);
    p.end();
    m_cardFace = pixmap;
    return m_cardFace;
}

void LaunchSplashView::paintCardFace(QPainter &p) const
{
    // The rounded shapes are drawn in bands, as large antialiased shapes
    // would be blended on Qt's thread pool.
    const QRectF card = cardRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(255 * 0.3)));
    PaintBands::drawRoundedRect(p, card.translated(0, 8).adjusted(-4, -4, 4, 4), 22);
    const QColor base = palette().color(QPalette::Window);
    p.setBrush(QColor(base.red(), base.green(), base.blue(), 235));
    QLinearGradient stroke(card.topLeft(), card.bottomRight());
    stroke.setColorAt(0, QColor(255, 255, 255, int(255 * 0.15)));
    stroke.setColorAt(1, QColor(255, 255, 255, int(255 * 0.05)));
    p.setPen(QPen(QBrush(stroke), 1));
    PaintBands::drawRoundedRect(p, card, 20);

    const QRectF content = contentRect();
    const QColor primary = palette().color(QPalette::WindowText);
    QFont title = font();
    title.setPixelSize(28);
    title.setWeight(QFont::Thin);
    p.setFont(title);
    p.setPen(primary);
    const double top = titleTop();
    p.drawText(QRectF(content.left(), top, content.width(), 34), Qt::AlignCenter, QStringLiteral("Tarsel"));
    QFont tagline = font();
    tagline.setPixelSize(10);
    tagline.setWeight(QFont::Medium);
    p.setFont(tagline);
    p.setPen(QColor(primary.red(), primary.green(), primary.blue(), 150));
    p.drawText(QRectF(content.left(), top + 38, content.width(), 14), Qt::AlignCenter, L::App::tagline());

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(255 * 0.15)));
    PaintBands::drawRoundedRect(p, checksRect(), 10);
}

void LaunchSplashView::paintEvent(QPaintEvent *event)
{
    // A frame of the animation repaints a small part: what lies outside it
    // is not drawn at all (the painter would only clip it away).
    const QRegion region = event->region();
    const QRectF exposed = event->rect();
    const auto shows = [&exposed](const QRectF &part) { return exposed.intersects(part); };
    const double ratio = devicePixelRatioF();
    const QPixmap &face = cardFace();
    QPainter p(this);
    const QColor backdrop(0, 0, 0, int(255 * 0.6));
    for (const QRect &part : region)
        inBands(part, ratio, [&p, &backdrop](const QRect &band) { p.fillRect(band, backdrop); });

    const double elapsed = (QDateTime::currentMSecsSinceEpoch() - m_startedAt) / 1000.0;
    const double opacity =
        m_started ? std::min(1.0, 1.0 - std::pow(1.0 - std::min(elapsed / fadeInSeconds, 1.0), 2.0)) : 0.0;
    p.setOpacity(opacity);
    // The card's still parts, copied from their pixmap.
    const QRect faceRect = cardRegion().boundingRect();
    for (const QRect &part : region) {
        inBands(part & faceRect, ratio, [&](const QRect &band) {
            p.drawPixmap(QRectF(band), face,
                         QRectF(QPointF(band.topLeft() - faceRect.topLeft()) * ratio, QSizeF(band.size()) * ratio));
        });
    }

    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = logoCentre();
    const QRect logo = QRectF(centre - QPointF(53, 53), QSizeF(106, 106)).toAlignedRect();
    if (region.intersects(logo))
        paintLogo(p, centre);

    const QRectF checks = checksRect();
    if (shows(checks))
        paintChecks(p, checks, exposed);

    const QColor primary = palette().color(QPalette::WindowText);
    QFont status = font();
    status.setPixelSize(11);
    p.setFont(status);
    p.setPen(QColor(primary.red(), primary.green(), primary.blue(), 150));
    if (const QRectF line = statusRect(); shows(line))
        p.drawText(line, Qt::AlignCenter, m_manager->currentStatus());
}

#include "moc_LaunchSplashView.cpp"
