/*
 * Takes the notification service's name on a separate session bus connection, so that
 * notifications sent over D-Bus arrive as calls to Notify and are stored. start() has to succeed
 * before a sender can reach it by that name; notes() and has() then read the store, filtered by
 * sender.
 */
#include "NotificationRecorder.h"

#include <QDBusConnectionInterface>
#include <QTest>

namespace {
const char *const kRecorderConnection = "tarsel-notification-recorder";
const char *const kNotificationsService = "org.freedesktop.Notifications";
} // namespace

NotificationRecorder::NotificationRecorder()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(kRecorderConnection)))
{
}

NotificationRecorder::~NotificationRecorder()
{
    if (m_registered) {
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        m_bus.unregisterService(QLatin1String(kNotificationsService));
    }
    QDBusConnection::disconnectFromBus(QLatin1String(kRecorderConnection));
}

bool NotificationRecorder::start(int waitMs)
{
    if (!m_bus.isConnected())
        return false;
    // Exported before the name is taken, so a sender that finds the name owned also finds an
    // object to call.
    if (!m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots))
        return false;
    // registerService returns false while another connection holds the name, hence the retries.
    m_registered = QTest::qWaitFor([this] { return m_bus.registerService(QLatin1String(kNotificationsService)); },
                                   waitMs);
    return m_registered;
}

QList<NotificationRecorder::Note> NotificationRecorder::notes() const
{
    const QString own = QDBusConnection::sessionBus().baseService();
    QList<Note> sent;
    for (const Note &note : m_notes)
        if (note.sender == own)
            sent.append(note);
    return sent;
}

bool NotificationRecorder::has(const QString &summary, const QString &body) const
{
    for (const Note &note : notes())
        if (note.summary == summary && note.body == body)
            return true;
    return false;
}

uint NotificationRecorder::Notify(const QString &app, uint, const QString &, const QString &summary,
                                  const QString &body, const QStringList &, const QVariantMap &, int)
{
    m_notes.append({app, summary, body, calledFromDBus() ? message().service() : QString()});
    // The new size serves as the id, 1 for the first note. The id to replace is ignored, so a
    // replacement adds a note.
    return uint(m_notes.size());
}

#include "moc_NotificationRecorder.cpp"
