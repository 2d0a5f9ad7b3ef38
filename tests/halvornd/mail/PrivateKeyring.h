#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A D-Bus session bus with an unlocked gnome-keyring of its own, for one
// test. The shared test keyring holds other tests' IMAP items, which the
// bridge would list as accounts (and "stats" would try to reach); this one
// holds only what the test stores. While it runs, DBUS_SESSION_BUS_ADDRESS
// of this process (and so of the daemons it starts) points to its bus.
class PrivateKeyring
{
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring &) = delete;
    PrivateKeyring &operator=(const PrivateKeyring &) = delete;

    bool start(QString *error);
    void stop();

    // An internet password item (attributes server, account, protocol, port),
    // stored with secret-tool.
    bool storeInternetPassword(const QString &server, const QString &account, const QString &protocol, int port,
                               const QString &password, QString *error);

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    std::optional<QByteArray> m_savedAddress;
    bool m_started = false;
};
