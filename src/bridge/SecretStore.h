#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The user's secrets in the desktop's Secret Service (libsecret): internet
// passwords with the attributes "server", "account", "protocol" and "port",
// and generic passwords with "service" and "account". Every call blocks
// until the service answers; an unreachable service finds nothing.
class SecretStore
{
public:
    // Whether the process has room now for a call: each blocking call makes
    // a GLib main context, whose wake-up takes a descriptor, and GLib ends
    // the process when there is none. Every call below is refused (as if the
    // service did not answer) without that room; a caller that must tell
    // "not there" from "not reachable now" asks first, with `why` set when
    // there is no room.
    static bool roomForCall(QString *why = nullptr);

    // The attributes of every internet-password item of `protocol`.
    static QList<QMap<QString, QString>> internetItems(const QString &protocol);
    static std::optional<QString> internetPassword(const QString &server, const QString &account,
                                                   const QString &protocol);
    static std::optional<QString> genericPassword(const QString &service, const QString &account);

    // Stores into the default collection; `port` < 0 leaves the attribute out.
    static bool storeInternetPassword(const QString &server, const QString &account, const QString &protocol,
                                      int port, const QString &password, QString *error = nullptr);
    static bool storeGenericPassword(const QString &service, const QString &account, const QString &password,
                                     QString *error = nullptr);
    static void clearInternetPassword(const QString &server, const QString &account, const QString &protocol);
    static void clearGenericPassword(const QString &service, const QString &account);
};
