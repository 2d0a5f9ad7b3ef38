/*
 * Starts a session bus and a gnome-keyring-daemon on it, and points this process at that bus until
 * stop(). The order is fixed: the bus must print its address before the keyring can be started on
 * it, and start() returns only once a probe item could be stored. Items are written by running
 * secret-tool, which finds the bus through the same environment variable.
 */
#include "PrivateKeyring.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

PrivateKeyring::PrivateKeyring()
    : m_dir(QStringLiteral("/tmp/keyring-XXXXXX"))
{
}

// Puts the environment back even when a test ends early.
PrivateKeyring::~PrivateKeyring()
{
    stop();
}

bool PrivateKeyring::start(QString *error)
{
    // A bus that starts no services on demand: otherwise the first request
    // to the Secret Service could start another, locked, keyring daemon
    // before ours has taken the name.
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)
        || config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                        "<busconfig>\n  <type>session</type>\n  <listen>unix:tmpdir=/tmp</listen>\n"
                        "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
                        "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n") < 0) {
        *error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    config.close();
    // With --nofork the daemon stays our child, so stop() can end it. The address goes to standard
    // output, where it is read below.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {"--config-file=" + config.fileName(), "--nofork", "--nopidfile", "--print-address=1"});
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000)) {
        *error = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    const QByteArray address = m_bus.readLine().trimmed();
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        m_savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // From here on stop() has an environment variable to restore, even if the keyring fails to
    // start.
    m_started = true;

    // Taken after the variable was changed, so the keyring joins the private bus. Its data and
    // runtime folders lie in the temporary folder, away from the user's own keyrings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("DISPLAY"), QString());
    m_keyring.setProcessEnvironment(env);
    m_keyring.setProcessChannelMode(QProcess::MergedChannels);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"), {"--foreground", "--unlock", "--components=secrets"});
    if (!m_keyring.waitForStarted(5000)) {
        *error = QStringLiteral("gnome-keyring-daemon did not start");
        return false;
    }
    // The password only guards this test's empty keyring.
    m_keyring.write("private-test-keyring");
    m_keyring.waitForBytesWritten(5000);
    // The daemon reads the unlock password up to the end of its input, so it would wait on without
    // this.
    m_keyring.closeWriteChannel();

    // Ready once an item can be stored.
    QElapsedTimer clock;
    clock.start();
    // Failed tries overwrite `error`, so the text may be set even when a later try succeeds;
    // callers must go by the return value. The probe item stays in the keyring, under a protocol
    // that is neither imap nor imaps.
    while (clock.elapsed() < 10000) {
        if (storeInternetPassword(QStringLiteral("probe.invalid"), QStringLiteral("probe"), QStringLiteral("probe"), 1,
                                  QStringLiteral("probe"), error))
            return true;
        QThread::msleep(50);
    }
    *error += QStringLiteral(" (gnome-keyring-daemon: %1)").arg(QString::fromLocal8Bit(m_keyring.readAll()));
    return false;
}

// Does nothing unless the bus was started, and may be called twice.
void PrivateKeyring::stop()
{
    if (!m_started)
        return;
    // The keyring goes first, since it is a client of the bus.
    for (QProcess *p : {&m_keyring, &m_bus}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(2000)) {
            p->kill();
            p->waitForFinished(1000);
        }
    }
    // An unset variable is removed again and not left empty.
    if (m_savedAddress)
        qputenv("DBUS_SESSION_BUS_ADDRESS", *m_savedAddress);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    m_started = false;
}

// Goes to the bus the environment names at the time, so start() must have come first. `error` is
// written only on failure.
bool PrivateKeyring::storeInternetPassword(const QString &server, const QString &account, const QString &protocol,
                                           int port, const QString &password, QString *error)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {"store", "--label=" + account + "@" + server, "server", server, "account",
                                               account, "protocol", protocol, "port", QString::number(port)});
    if (!tool.waitForStarted(5000)) {
        *error = QStringLiteral("secret-tool is not installed (package libsecret-tools)");
        return false;
    }
    // secret-tool takes the password from its input, which keeps it out of the command line;
    // closing the channel marks its end.
    tool.write(password.toUtf8());
    tool.waitForBytesWritten(5000);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(5000) || tool.exitCode() != 0) {
        *error = QStringLiteral("secret-tool store failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return false;
    }
    return true;
}
