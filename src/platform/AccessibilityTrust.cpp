/*
 * Answers the trust question from an installed probe or, failing that, from the process
 * environment. The probe is shared by all threads and guarded by one mutex.
 */
#include "platform/AccessibilityTrust.h"

#include <QMutex>

namespace {
QMutex &probeMutex()
{
    static QMutex mutex;
    return mutex;
}
std::function<bool()> &probeSlot()
{
    static std::function<bool()> probe;
    return probe;
}
} // namespace

bool AccessibilityTrust::isTrusted()
{
    // The probe is copied under the lock and called after it is released, so one that calls back
    // into this class does not deadlock on the non-recursive mutex.
    std::function<bool()> probe;
    {
        QMutexLocker lock(&probeMutex());
        probe = probeSlot();
    }
    return probe ? probe() : isX11Session(QProcessEnvironment::systemEnvironment());
}

void AccessibilityTrust::setProbe(std::function<bool()> probe)
{
    QMutexLocker lock(&probeMutex());
    probeSlot() = std::move(probe);
}

bool AccessibilityTrust::isX11Session(const QProcessEnvironment &environment)
{
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return false;
    // Options after a colon are dropped, so "xcb:name" counts as "xcb".
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM")).section(QLatin1Char(':'), 0, 0);
    if (!platform.isEmpty())
        return platform == QLatin1String("xcb");
    // Without a platform chosen, Qt takes Wayland where the session offers it.
    if (environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland"))
        return false;
    // DISPLAY alone proves nothing, since Wayland sessions commonly set it for XWayland.
    return environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}
