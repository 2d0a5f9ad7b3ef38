/*
 * Starts the stalling_folder program as a child process and steers it through small control files
 * beside the backing folder. A stall method creates or rewrites one of these files, and release()
 * removes those that make operations wait. Information comes back through the program's log, which
 * the waiting methods read again every 20 ms. Nothing here empties that log between stalls, so a
 * line from before a release() still satisfies a later wait.
 */
#include "support/StallingFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Whether `path` lies on another file system than its parent folder.
bool isMountPoint(const QString &path)
{
    // Inside a mounted folder, "/.." leads to the folder holding the mount point, so the two
    // device numbers differ once the mount is in place and agree before that.
    struct stat self {};
    struct stat parent {};
    return ::stat(QFile::encodeName(path).constData(), &self) == 0
        && ::stat(QFile::encodeName(path + QStringLiteral("/..")).constData(), &parent) == 0
        && self.st_dev != parent.st_dev;
}

} // namespace

// The control files and the log take their names from the backing path: "/t/data" gives
// "/t/data.stalled", "/t/data.stalled-names" and "/t/data.log". They lie beside the backing
// folder, so they do not appear in the mount. Each early return leaves m_mounted false and the
// reason in m_why.
StallingFolder::StallingFolder(const QString &backing, const QString &mountPoint, Access access)
    : m_mountPoint(mountPoint)
    , m_control(backing + QStringLiteral(".stalled"))
    , m_folderControl(m_control + QStringLiteral("-folder"))
    , m_namesControl(m_control + QStringLiteral("-names"))
    , m_statfsControl(m_control + QStringLiteral("-statfs"))
    , m_untoldControl(m_control + QStringLiteral("-untold"))
    , m_writeControl(m_control + QStringLiteral("-write"))
    , m_log(backing + QStringLiteral(".log"))
{
    const QString program = QStringLiteral(TARSEL_TEST_BIN_DIR "/stalling_folder");
    if (!QFile::exists(program)) {
        m_why = QStringLiteral("stalling_folder was not built (no FUSE library)");
        return;
    }
    QFile device(QStringLiteral("/dev/fuse"));
    // Opened only to learn whether this user may use FUSE, which gives a clearer reason than a
    // failed mount would.
    if (!device.open(QIODevice::ReadWrite)) {
        m_why = QStringLiteral("/dev/fuse cannot be opened: ") + device.errorString();
        return;
    }
    device.close();
    QDir().mkpath(backing);
    QDir().mkpath(mountPoint);
    // Only m_control is passed on; the other control paths are this one plus a suffix.
    QStringList arguments{backing, mountPoint, m_control};
    if (access == Access::Writable)
        arguments << QStringLiteral("--writable");
    m_server = std::make_unique<ChildProcess>(program, arguments);
    m_server->setLogFile(m_log, false);
    QString error;
    if (!m_server->start(&error)) {
        m_why = error;
        return;
    }
    const auto until = std::chrono::steady_clock::now() + 30s;
    // Ends early when the program exits, so a refused mount does not cost the full 30 seconds.
    while (!isMountPoint(mountPoint) && !m_server->exitStatus() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    // Asked afresh, because the loop may have ended for any of its three reasons.
    m_mounted = isMountPoint(mountPoint);
    if (!m_mounted) {
        QFile log(m_log);
        log.open(QIODevice::ReadOnly);
        m_why = QStringLiteral("the FUSE mount failed: ") + QString::fromUtf8(log.readAll());
    }
}

StallingFolder::~StallingFolder()
{
    // Comes first so that operations still waiting can finish before the unmount. The lazy unmount
    // (-z) then detaches the folder even if something still has a file open in it.
    release();
    if (m_mounted)
        QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    // m_server is null when the constructor returned before creating it.
    if (m_server && m_server->isRunning())
        m_server->terminate(5s);
}

void StallingFolder::stall()
{
    // Opening for writing creates the file; it stays empty, since its presence is the signal.
    QFile control(m_control);
    control.open(QIODevice::WriteOnly);
}

void StallingFolder::stallFolder(const QString &name)
{
    // Opening for writing truncates the file, so a second call replaces the folder named before:
    // one folder at a time is held this way.
    QFile control(m_folderControl);
    if (control.open(QIODevice::WriteOnly))
        control.write(name.toUtf8());
}

void StallingFolder::stallNamesIn(const QString &name)
{
    QFile control(m_namesControl);
    if (control.open(QIODevice::WriteOnly))
        control.write(name.toUtf8());
}

void StallingFolder::stallFileSystem()
{
    QFile control(m_statfsControl);
    control.open(QIODevice::WriteOnly);
}

void StallingFolder::stallWrites(const QString &steps)
{
    // The new list replaces the old one in the same way, and the default argument leaves an empty
    // file.
    QFile control(m_writeControl);
    if (control.open(QIODevice::WriteOnly))
        control.write(steps.toUtf8());
}

void StallingFolder::tellNoKinds()
{
    QFile control(m_untoldControl);
    control.open(QIODevice::WriteOnly);
}

namespace {
const char *stepName(StallingFolder::WriteStep step)
{
    // These words are written to the control file and also looked for in the log, so they must
    // match the program's own; Sync becomes "fsync".
    switch (step) {
    case StallingFolder::WriteStep::Create:
        return "create";
    case StallingFolder::WriteStep::Write:
        return "write";
    case StallingFolder::WriteStep::Sync:
        return "fsync";
    case StallingFolder::WriteStep::Rename:
        return "rename";
    }
    return "";
}
} // namespace

void StallingFolder::stallWrites(WriteStep step)
{
    stallWrites(QString::fromLatin1(stepName(step)));
}

bool StallingFolder::waitForStalledWrite(WriteStep step, std::chrono::milliseconds within) const
{
    return waitForStalledStep(QString::fromLatin1(stepName(step)), within);
}

void StallingFolder::release()
{
    // Removing a file that is not there merely returns false, so release() may be called with
    // nothing stalled, as the destructor does.
    QFile::remove(m_control);
    QFile::remove(m_folderControl);
    QFile::remove(m_namesControl);
    QFile::remove(m_statfsControl);
    QFile::remove(m_writeControl);
}

bool StallingFolder::waitForStalledLook(const QString &name, std::chrono::milliseconds within) const
{
    const auto until = std::chrono::steady_clock::now() + within;
    // The count is taken before the clock is checked, so a look already logged is found even with
    // a zero limit.
    while (stalledLooks(name) == 0) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool StallingFolder::waitForStalledStep(const QString &what, std::chrono::milliseconds within) const
{
    // The trailing space closes the word, so a longer word beginning with `what` does not match.
    const QByteArray start = "stalled " + what.toUtf8() + ' ';
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        QFile log(m_log);
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray &line : log.readAll().split('\n'))
                if (line.startsWith(start))
                    return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

int StallingFolder::stalledLooks(const QString &name) const
{
    QFile log(m_log);
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // Lines "stalled <what> <name>".
    int count = 0;
    // The space in front keeps "/x.org" from matching a line for "/a/x.org".
    const QByteArray ending = ' ' + name.toUtf8();
    // The first space after "stalled " (8 characters) must be the one that begins the ending, so
    // the name has to match in full. For "/x.org", the line "stalled open /x.org" has that space
    // at 12, and 19 - 7 is 12, so it counts. In "stalled open /a /x.org" it is also at 12, but 22
    // - 7 is 15, so that other name is passed over.
    for (const QByteArray &line : log.readAll().split('\n'))
        if (line.startsWith("stalled ") && line.endsWith(ending) && line.indexOf(' ', 8) == line.size() - ending.size())
            ++count;
    return count;
}
