/*
 * Checks a permission at once and, when it is not granted yet, polls it on a repeating timer until
 * it is or the polls run out. The outcome reaches the callback after it has been moved out of
 * m_callback, so the callback may start a new round itself. stopMonitoring() is the shared way
 * out: it runs before a start, at the end of a round and on destruction, and drops a waiting
 * callback unheard.
 */
#include "onboarding/PermissionMonitor.h"

#include "platform/AccessibilityTrust.h"
#include "base/Logger.h"

#include <cmath>

namespace {
void monitorLog(const QString &text)
{
    Logger::log(QStringLiteral("[PermissionMonitor] ") + text, LogLevel::Info, LogCategory::Permissions);
}
} // namespace

PermissionMonitor::PermissionMonitor(QObject *parent)
    : QObject(parent)
{
}

PermissionMonitor::~PermissionMonitor()
{
    stopMonitoring();
}

bool PermissionMonitor::isGranted(const QString &identifier)
{
    if (identifier == QLatin1String("accessibility"))
        return AccessibilityTrust::isTrusted();
    monitorLog(QStringLiteral("Unknown permission: ") + identifier);
    return false;
}

void PermissionMonitor::startMonitoring(const QString &identifier, double interval, double maxDuration,
                                        Callback callback)
{
    stopMonitoring();
    m_identifier = identifier;
    m_callback = std::move(callback);
    m_pollCount = 0;
    m_maxDuration = maxDuration;
    // Rounded down: 5 seconds at an interval of 2 give 2 polls, so the timeout comes after about 4
    // seconds.
    m_maxPolls = interval > 0 ? int(std::floor(maxDuration / interval)) : 0;
    monitorLog(QStringLiteral("Starting to monitor '%1' (max %2 polls)").arg(identifier).arg(m_maxPolls));
    if (isGranted(identifier)) {
        monitorLog(QStringLiteral("Permission already granted!"));
        Callback done = std::exchange(m_callback, {});
        if (done)
            done(true);
        return;
    }
    m_timer = new QTimer(this);
    // At least 1 ms, because a timer of 0 would fire on every pass of the event loop.
    m_timer->setInterval(std::max(1, int(std::lround(interval * 1000))));
    connect(m_timer, &QTimer::timeout, this, &PermissionMonitor::poll);
    m_timer->start();
}

void PermissionMonitor::poll()
{
    ++m_pollCount;
    const bool granted = isGranted(m_identifier);
    monitorLog(QStringLiteral("Poll %1/%2: %3")
                   .arg(m_pollCount)
                   .arg(m_maxPolls)
                   .arg(granted ? QStringLiteral("true") : QStringLiteral("false")));
    if (!granted && m_pollCount < m_maxPolls)
        return;
    // Taken out first, since stopMonitoring() clears m_callback.
    Callback done = std::exchange(m_callback, {});
    if (granted)
        monitorLog(QStringLiteral("✓ Permission granted!"));
    else
        monitorLog(QStringLiteral("✗ Timeout after %1s").arg(QString::number(m_maxDuration, 'f', 1)));
    stopMonitoring();
    if (done)
        done(granted);
}

void PermissionMonitor::stopMonitoring()
{
    if (m_timer) {
        m_timer->stop();
        // poll() runs inside this timer's own signal, so the timer must outlive the call.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    m_callback = {};
    m_pollCount = 0;
}

#include "moc_PermissionMonitor.cpp"
