#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A stand-in desktop notification server on the test's session bus: it
// owns org.freedesktop.Notifications on a connection of its own and keeps
// each notification it is sent. Other tests running beside it may post
// too (the tests share one session bus), so a test looks at the notes this
// process sent: another test posting the same text must not count as its.
class NotificationRecorder : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Note {
        QString app;
        QString summary;
        QString body;
        QString sender; // the unique bus name of the connection that sent it
    };

    NotificationRecorder();
    ~NotificationRecorder() override;

    // Whether a session bus is there and the service name could be taken
    // (waiting up to `waitMs` for another owner to let it go).
    bool start(int waitMs = 20000);
    // The notes sent from this process's session bus connection.
    QList<Note> notes() const;
    bool has(const QString &summary, const QString &body) const;

public Q_SLOTS:
    uint Notify(const QString &app, uint replacesId, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QList<Note> m_notes;
};
