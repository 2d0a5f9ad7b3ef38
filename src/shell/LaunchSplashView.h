#pragma once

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

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // One frame of the animation: repaints what moves, not the window under
    // the translucent backdrop.
    void animate();
    QRegion animatedRegion() const;
    QRegion cardRegion() const;
    QRectF cardRect() const;
    QRectF contentRect() const;
    QPointF logoCentre() const;
    double titleTop() const;
    QRectF checksRect() const;
    static QRectF checkMarkRect(const QRectF &checks, qsizetype index);
    void paintLogo(QPainter &p, QPointF centre) const;
    void paintChecks(QPainter &p, const QRectF &area, const QRectF &exposed) const;

    StartupCheckManager *m_manager;
    std::function<void()> m_onComplete;
    std::function<void()> m_onSetupNeeded;
    QTimer *m_animation;
    qint64 m_startedAt = 0;
    bool m_started = false;
    bool m_finished = false;
};
