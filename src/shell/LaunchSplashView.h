#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QPainter;
class QRegion;
class StartupCheckManager;
class QTimer;

// The animated card shown when the main window opens: three turning rings
// round a pulsing mark, the title and tagline, one row per start-up check
// with its progress, and the status line. When the checks are done it calls
// onSetupNeeded (a critical check failed) or onComplete, once.
class LaunchSplashView : public QWidget
{
    Q_OBJECT
public:
    LaunchSplashView(std::function<void()> onComplete, std::function<void()> onSetupNeeded,
                     QWidget *parent = nullptr);

    StartupCheckManager *manager() const { return m_manager; }
    // Starts the animations and the checks (once).
    void start();
    // Draws the parts of the card that never move, so that the window's
    // first paint does not (nor load their fonts).
    void prepareCard();
    // The same for the rings and the mark in the middle, drawn once at each
    // of the sizes it pulses through.
    void prepareLogo();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // One frame of the animation: repaints what moves, not the window under
    // the translucent backdrop.
    void animate();
    QRegion animatedRegion() const;
    QRegion cardRegion() const;
    // What a change of the checks or of the status line repaints.
    QRegion checksRegion() const;
    QRectF cardRect() const;
    QRectF contentRect() const;
    QPointF logoCentre() const;
    double titleTop() const;
    QRectF checksRect() const;
    QRectF statusRect() const;
    static QRectF checkMarkRect(const QRectF &checks, qsizetype index);
    // The card's still parts (shadow, face and edge, title, tagline, the
    // checks' panel) drawn once at the window's pixel ratio.
    const QPixmap &cardFace();
    void paintCardFace(QPainter &p) const;
    // The turning rings round the pulsing mark at a moment, at a pixel
    // ratio: their colours are worked out here, not blended by Qt's thread
    // pool as strokes drawn each frame are.
    const QImage &ringsAt(double seconds, double ratio);
    // The mark in the middle, grown by a part (0 to 1) of its pulse.
    const QImage &markAt(double grown, double ratio);
    void paintLogo(QPainter &p, QPointF centre);
    void paintChecks(QPainter &p, const QRectF &area, const QRectF &exposed) const;

    StartupCheckManager *m_manager;
    std::function<void()> m_onComplete;
    std::function<void()> m_onSetupNeeded;
    QTimer *m_animation;
    QPixmap m_cardFace;
    QList<QImage> m_ringCoverage;
    QImage m_ringsFrame;
    QList<QImage> m_marks;
    qint64 m_startedAt = 0;
    bool m_started = false;
    bool m_finished = false;
};
