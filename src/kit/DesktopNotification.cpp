/*
 * Sends one Notify call over the session bus and returns without learning whether anything was
 * shown.
 */
#include "kit/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void DesktopNotification::post(const QString &title, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Without a server the call fails on the bus; nobody waits for it.
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    // The argument order and the integer types form the call's D-Bus signature, hence the explicit
    // casts. The 0 replaces no earlier notification, and -1 leaves the display time to the server.
    call << QStringLiteral("Tarsel") << quint32(0) << QString() << title << body << QStringList()
         << QVariantMap{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}} << qint32(-1);
    bus.send(call);
}
