#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A stand-in desktop notification server on the test's session bus: it
// owns org.freedesktop.Notifications on a connection of its own and keeps
// each notification it is sent. Other tests running beside it may post
// too, so a test looks for its own title and body among them.
class NotificationRecorder : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Note {
        QString app;
        QString summary;
        QString body;
    };

    NotificationRecorder();
    ~NotificationRecorder() override;

    // Whether a session bus is there and the service name could be taken
    // (waiting up to `waitMs` for another owner to let it go).
    bool start(int waitMs = 20000);
    const QList<Note> &notes() const { return m_notes; }
    bool has(const QString &summary, const QString &body) const;

public Q_SLOTS:
    uint Notify(const QString &app, uint replacesId, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QList<Note> m_notes;
};
