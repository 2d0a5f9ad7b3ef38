/*
 * Runs a private Dovecot IMAP server on a loopback port, with its configuration, mail and logs in
 * one temporary folder. addUser() only collects account lines, which start() writes out, so users
 * must be added before the start. Messages are put straight into the Maildirs as files, and
 * seenCount() reads the flags back from the file names. start() writes the configuration, launches
 * the server and waits until its port answers. Under root the server runs as an unprivileged user,
 * so the files are handed over to that user first.
 */
#include "DovecotServer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Serves as user id and as group id, and must match the numbers that start() passes to setpriv.
constexpr uid_t nobodyId = 65534;

// Tests the TCP connection only, without a greeting or a TLS handshake, so it works for both
// security modes.
bool canConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}
}

DovecotServer::DovecotServer(Security security)
    : m_security(security), m_dir(QStringLiteral("/tmp/dovecot-XXXXXX")), m_asNobody(::geteuid() == 0)
{
}

DovecotServer::~DovecotServer()
{
    // The body runs before the members are destroyed, so the server is stopped while its process
    // object and folder still exist.
    stop();
}

int DovecotServer::freePort()
{
    // Binding to port 0 lets the kernel choose a free port, and getsockname() tells which. The
    // socket is closed again so that Dovecot can bind the number itself.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

QString DovecotServer::path(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

QString DovecotServer::maildir(const QString &user, const QString &folder) const
{
    // An empty folder means the inbox. For user "ann" that is mail/ann/Maildir, while folder
    // ".Sent" gives mail/ann/Maildir/.Sent. The name is used as it stands, so the caller supplies
    // the leading dot of the Maildir++ layout.
    return path(QStringLiteral("mail/%1/Maildir%2").arg(user, folder.isEmpty() ? QString() : QLatin1Char('/') + folder));
}

QString DovecotServer::certificateFile() const
{
    return path(QStringLiteral("cert.pem"));
}

// Under root every file of the server belongs to "nobody", who runs it.
void DovecotServer::handOver(const QString &target) const
{
    if (!m_asNobody)
        return;
    // The iterator below visits only what is inside the target, so the target itself is changed
    // first.
    [[maybe_unused]] int ignored = ::chown(QFile::encodeName(target).constData(), nobodyId, nobodyId);
    // Hidden entries must be included, since mail folders begin with a dot.
    QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        ignored = ::chown(QFile::encodeName(it.next()).constData(), nobodyId, nobodyId);
}

void DovecotServer::addUser(const QString &user, const QString &password)
{
    const uid_t uid = m_asNobody ? nobodyId : ::getuid();
    const gid_t gid = m_asNobody ? nobodyId : ::getgid();
    // The fields are name, password, uid, gid, an empty comment field and the home folder, as in
    // "ann:{PLAIN}pw:65534:65534::" and then the path. A colon in the name or password would shift
    // the fields.
    m_passwd << QStringLiteral("%1:{PLAIN}%2:%3:%4::%5").arg(user, password).arg(uid).arg(gid).arg(path("mail/" + user));
    for (const char *sub : {"cur", "new", "tmp"})
        QDir().mkpath(maildir(user, {}) + QLatin1Char('/') + QLatin1String(sub));
}

void DovecotServer::addMessage(const QString &user, const QString &folder, const QByteArray &message, bool seen)
{
    const QString dir = maildir(user, folder);
    for (const char *sub : {"cur", "new", "tmp"})
        QDir().mkpath(dir + QLatin1Char('/') + QLatin1String(sub));
    // This empty file marks the directory as a Maildir++ subfolder and not a mailbox of its own.
    if (!folder.isEmpty())
        QFile(dir + QStringLiteral("/maildirfolder")).open(QIODevice::WriteOnly);
    // Names sort in the order of adding, which is the order Dovecot gives UIDs.
    ++m_sequence;
    const QString base = QStringLiteral("%1.M%2P1.test").arg(1700000000 + m_sequence).arg(m_sequence);
    // Flags are part of the file name in cur: ":2,S" means seen. A message in new has no flags and
    // so counts as unread.
    const QString file = seen ? dir + QStringLiteral("/cur/") + base + QStringLiteral(":2,S") : dir + QStringLiteral("/new/") + base;
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(message);
    out.close();
    // Covers the whole mail tree, because mkpath() may have created parent folders as well.
    handOver(path(QStringLiteral("mail")));
}

int DovecotServer::seenCount(const QString &user, const QString &folder) const
{
    int count = 0;
    for (const QString &name : QDir(maildir(user, folder) + QStringLiteral("/cur")).entryList(QDir::Files)) {
        // Only letters after ":2," are flags. In "1700000001.M1P1.test:2,FS" the rest is "FS",
        // which counts. Searching the whole name would also hit an "S=" size field in its first
        // part.
        const qsizetype info = name.indexOf(QStringLiteral(":2,"));
        if (info >= 0 && name.mid(info + 3).contains(QLatin1Char('S')))
            ++count;
    }
    return count;
}

QByteArray DovecotServer::log() const
{
    QFile f(path(QStringLiteral("dovecot.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool DovecotServer::writeConfig(QString *error)
{
    QString user;
    QString group;
    // The configuration needs names, and they are looked up by id because the group with this id
    // is called differently from system to system.
    if (m_asNobody) {
        user = QString::fromLocal8Bit(::getpwuid(nobodyId)->pw_name);
        group = QString::fromLocal8Bit(::getgrgid(nobodyId)->gr_name);
    } else {
        user = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
        group = QString::fromLocal8Bit(::getgrgid(::getgid())->gr_name);
    }
    const bool tls = m_security == Security::Tls;
    if (tls) {
        QProcess openssl;
        // The certificate is self-signed and names the IP address as a subject alternative name,
        // since clients reach the server by address and check it against that entry. The key has
        // no passphrase, as nobody could type one at start.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", path("key.pem"), "-out", certificateFile(), "-days", "2", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
            *error = QStringLiteral("openssl could not make a certificate: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
    }
    m_port = freePort();
    // arg() replaces only a percent sign followed by a digit, so Dovecot's own %u stays in the
    // text. The empty chroot settings and the single user for all internal services let the server
    // run without root, which changing root or user would need.
    QString conf = QStringLiteral(
        "base_dir = %1/run\n"
        "state_dir = %1/state\n"
        "log_path = %1/dovecot.log\n"
        "protocols = imap\n"
        "listen = 127.0.0.1\n"
        "disable_plaintext_auth = no\n"
        "auth_mechanisms = plain login\n"
        "auth_failure_delay = 0\n"

        "default_login_user = %2\n"
        "default_internal_user = %2\n"
        "default_internal_group = %3\n"
        "first_valid_uid = 1\n"
        "mail_location = maildir:%1/mail/%u/Maildir\n"
        "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/passwd\n}\n"
        "userdb {\n  driver = passwd-file\n  args = username_format=%u %1/passwd\n}\n"
        // No growing delay after failed logins: auth cannot reach the penalty socket.
        "service anvil {\n  chroot =\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n"
        "service stats {\n  chroot =\n}\n")
        .arg(m_dir.path(), user, group);
    if (tls) {
        // The "<" makes Dovecot take the value from the named file.
        conf += QStringLiteral("ssl = required\nssl_cert = <%1\nssl_key = <%2\n").arg(certificateFile(), path("key.pem"));
        if (QFile::exists(QStringLiteral("/usr/share/dovecot/dh.pem")))
            conf += QStringLiteral("ssl_dh = </usr/share/dovecot/dh.pem\n");
        // Port 0 switches a listener off, so only the one for the chosen security mode is open, on
        // m_port.
        conf += QStringLiteral("service imap-login {\n  chroot =\n  user = %1\n"
                               "  inet_listener imap {\n    port = 0\n  }\n"
                               "  inet_listener imaps {\n    address = 127.0.0.1\n    port = %2\n    ssl = yes\n  }\n}\n")
                    .arg(user).arg(m_port);
    } else {
        conf += QStringLiteral("ssl = no\n"
                               "service imap-login {\n  chroot =\n  user = %1\n"
                               "  inet_listener imap {\n    address = 127.0.0.1\n    port = %2\n  }\n"
                               "  inet_listener imaps {\n    port = 0\n  }\n}\n")
                    .arg(user).arg(m_port);
    }
    QDir().mkpath(path("run"));
    QDir().mkpath(path("state"));
    QFile file(path("dovecot.conf"));
    // Both files are closed, and so flushed, when they go out of scope on return, before start()
    // launches the server.
    QFile passwd(path("passwd"));
    if (!file.open(QIODevice::WriteOnly) || file.write(conf.toUtf8()) < 0 || !passwd.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the Dovecot configuration");
        return false;
    }
    passwd.write(m_passwd.join(QLatin1Char('\n')).toUtf8() + '\n');
    return true;
}

bool DovecotServer::start(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // Only these folders are searched. The sbin ones are often not in an ordinary user's PATH.
    const QString dovecot = QStandardPaths::findExecutable(QStringLiteral("dovecot"), {"/usr/sbin", "/usr/bin", "/sbin"});
    if (dovecot.isEmpty()) {
        *error = QStringLiteral("dovecot is not installed (package dovecot-imapd)");
        return false;
    }
    if (!writeConfig(error))
        return false;
    // Comes after writeConfig(), so that the key, the account file and the configuration change
    // owner too. Otherwise the unprivileged server could not read the key.
    handOver(m_dir.path());
    // With -F Dovecot stays in the foreground, so m_process is the server itself and stop() can
    // reach it.
    const QStringList args{QStringLiteral("-F"), QStringLiteral("-c"), path("dovecot.conf")};
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(path("stdout.log"));
    if (m_asNobody)
        m_process.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", dovecot} + args);
    else
        m_process.start(dovecot, args);
    if (!m_process.waitForStarted(5000)) {
        *error = QStringLiteral("dovecot did not start: ") + m_process.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // A started process does not listen yet, so the port is tried every 20 ms for up to ten
    // seconds.
    while (clock.elapsed() < 10000) {
        if (canConnect(m_port))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(20);
    }
    // Errors from before the log is opened show up only in the output, later ones in the log, so
    // the message carries both.
    QFile out(path("stdout.log"));
    out.open(QIODevice::ReadOnly);
    *error = QStringLiteral("dovecot is not listening on port %1: %2 %3")
                 .arg(m_port).arg(QString::fromLocal8Bit(out.readAll()), QString::fromLocal8Bit(log()));
    return false;
}

void DovecotServer::stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The terminate signal lets Dovecot end its child processes itself. It is killed only if it
    // has not finished after three seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}
