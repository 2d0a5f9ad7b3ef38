/*
 * Drives the AeroSpace window manager by running its command-line tool and waiting for it on the
 * calling thread. A check, repeated by a timer, sets the running flag. Commands pass through
 * execute, which refuses unless AeroSpace is running and the integration is on, while the window
 * queries and the reload start the tool without that test. A newly opened window goes through
 * configureWindow, which waits briefly, lays the focused window out by its type and then balances
 * the sizes. The setters change memory and emit stateChanged; saveSettings has to follow for a
 * change to survive a restart.
 */
#include "shell/desktop/AeroSpaceManager.h"

#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "base/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// The constructor reads these four keys and saveSettings writes them. Renaming one loses the
// stored choice, and for the three switches a missing key counts as a first launch and turns the
// switch on.
const QString kEnabledKey = QStringLiteral("aeroSpaceEnabled");
const QString kWorkspaceKey = QStringLiteral("aeroSpaceWorkspace");
const QString kCaptureFloatingKey = QStringLiteral("aeroSpaceCaptureFloating");
const QString kMainTilingKey = QStringLiteral("aeroSpaceMainTiling");

void logLine(const QString &text)
{
    Logger::log(QStringLiteral("[AeroSpace] ") + text);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Returns nullopt for bytes that are not valid UTF-8, so callers can tell bad output from empty
// output. The stateless flag makes a sequence cut off at the end count as an error too, instead of
// being held back for a next call.
std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The assignment to QString is what runs the conversion, so hasError gives an answer only
    // after it.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Starts the tool; on failure `*error` says why.
bool startTool(QProcess &process, const QStringList &arguments, QString *error)
{
    // Looked up again for each run, so a tool installed or removed while the program is open is
    // noticed.
    const QString tool = AeroSpaceManager::toolPath();
    if (tool.isEmpty()) {
        *error = QStringLiteral("aerospace was not found on the PATH or at ") + AeroSpaceManager::fixedToolPath();
        return false;
    }
    // With the null device as input the tool reads end of file at once and cannot hang waiting for
    // typing. Channel modes and redirections take effect at the start, so callers set theirs
    // before calling here.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(tool, arguments);
    // Waits without a time limit, because errorString describes a failed start only once the
    // attempt is over.
    if (!process.waitForStarted(-1)) {
        *error = process.errorString();
        return false;
    }
    return true;
}

} // namespace

AeroSpaceManager &AeroSpaceManager::shared()
{
    // Allocated and not deleted, so its timer and signals are not torn down during static
    // destruction at exit.
    static AeroSpaceManager *instance = new AeroSpaceManager;
    return *instance;
}

AeroSpaceManager::AeroSpaceManager(QObject *parent)
    : QObject(parent)
{
    Defaults &defaults = Defaults::standard();
    m_isEnabled = defaults.boolean(kEnabledKey).value_or(false);
    m_preferredWorkspace = defaults.string(kWorkspaceKey).value_or(QStringLiteral("3"));
    m_captureWindowFloating = defaults.boolean(kCaptureFloatingKey).value_or(false);
    m_mainWindowTiling = defaults.boolean(kMainTilingKey).value_or(false);
    // First launch: the three switches start on; stored values win later.
    for (const auto &[key, field] : {std::pair{kEnabledKey, &m_isEnabled}, std::pair{kMainTilingKey, &m_mainWindowTiling},
                                     std::pair{kCaptureFloatingKey, &m_captureWindowFloating}}) {
        // Needed because value_or(false) cannot tell a missing switch from one stored as false.
        // With an empty store a switch reads false, then is written and set to true; a stored
        // false is found by contains and stays false. The workspace is not in this loop: its
        // default "3" reaches the store with the first saveSettings.
        if (!defaults.contains(key)) {
            defaults.setValue(key, true);
            *field = true;
        }
    }
    // Checks once now, since the timer's first tick comes ten seconds (10000 ms) later.
    checkAeroSpaceStatus();
    m_checkTimer.setInterval(10000);
    connect(&m_checkTimer, &QTimer::timeout, this, &AeroSpaceManager::checkAeroSpaceStatus);
    m_checkTimer.start();
}

QString AeroSpaceManager::bundleIdentifier()
{
    return QStringLiteral("org.tarsel.Tarsel");
}

QString AeroSpaceManager::fixedToolPath()
{
    return QStringLiteral("/opt/homebrew/bin/aerospace");
}

QString AeroSpaceManager::toolPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("aerospace"));
    if (!found.isEmpty())
        return found;
    // Reached when the PATH lookup finds nothing. A directory or a file without execute permission
    // at the fixed path counts as no tool, which callers see as an empty string.
    const QFileInfo fixed(fixedToolPath());
    return fixed.isFile() && fixed.isExecutable() ? fixed.filePath() : QString();
}

// Walks /proc and compares the short process name in each comm file, with case mattering. Where
// /proc does not exist the list is empty and the answer is false.
bool AeroSpaceManager::windowManagerProcessRunning()
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        // Process directories have purely numeric names; an entry such as "sys" fails the
        // conversion and is skipped.
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile comm(QStringLiteral("/proc/") + entry + QStringLiteral("/comm"));
        // A process can end between the listing and the open, in which case the open fails and the
        // loop goes on. The kernel ends comm with a line feed, hence trimmed().
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "AeroSpace")
            return true;
    }
    return false;
}

void AeroSpaceManager::checkAeroSpaceStatus()
{
    // Both are required: without the tool no command could be sent, and /proc is then not scanned
    // at all.
    const bool running = !toolPath().isEmpty() && windowManagerProcessRunning();
    runOnMain(this, [this, running] { publishRunning(running); });
}

void AeroSpaceManager::publishRunning(bool running)
{
    // Emits even when the answer is unchanged, so listeners are called after each check and must
    // cope with repeated calls.
    m_isAeroSpaceRunning = running;
    Q_EMIT stateChanged();
}

void AeroSpaceManager::setEnabled(bool enabled)
{
    m_isEnabled = enabled;
    Q_EMIT stateChanged();
}

void AeroSpaceManager::setPreferredWorkspace(const QString &workspace)
{
    m_preferredWorkspace = workspace;
    Q_EMIT stateChanged();
}

void AeroSpaceManager::setCaptureWindowFloating(bool floating)
{
    m_captureWindowFloating = floating;
    Q_EMIT stateChanged();
}

void AeroSpaceManager::setMainWindowTiling(bool tiling)
{
    m_mainWindowTiling = tiling;
    Q_EMIT stateChanged();
}

// Returns true only if the tool ran and exited with 0. Being refused, failing to start, crashing
// and a non-zero exit all give false, with the reason logged.
bool AeroSpaceManager::execute(const QString &command, const std::optional<QString> &windowId)
{
    if (!m_isAeroSpaceRunning || !m_isEnabled) {
        logLine(QStringLiteral("Cannot execute - running: ") + boolText(m_isAeroSpaceRunning)
                + QStringLiteral(", enabled: ") + boolText(m_isEnabled));
        return false;
    }
    // The command is cut at spaces and quotes have no meaning, so a single argument cannot contain
    // a space.
    QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (windowId && !windowId->isEmpty() && !words.isEmpty()) {
        // The id goes right after the subcommand: "move-node-to-workspace 3" with id 42 becomes
        // move-node-to-workspace, --window-id, 42, 3. A missing or empty id leaves the command as
        // it was.
        words.insert(1, QStringLiteral("--window-id"));
        words.insert(2, *windowId);
    }
    logLine(QStringLiteral("Executing: aerospace ") + words.join(QLatin1Char(' ')));

    QProcess process;
    // The tool's standard output goes straight to this program's own; standard error stays
    // readable for the failure line below.
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QString error;
    if (!startTool(process, words, &error)) {
        logLine(QStringLiteral("Command exception: ") + error);
        return false;
    }
    process.waitForFinished(-1);
    const QString errorOutput = decodeUtf8(process.readAllStandardError()).value_or(QString());
    // After a crash exitCode has no meaning, so -1 stands in and counts as a failure.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (status != 0)
        logLine(QStringLiteral("Command failed with status ") + QString::number(status) + QStringLiteral(": ") + errorOutput);
    return status == 0;
}

std::optional<QString> AeroSpaceManager::getFocusedWindowId()
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    QString error;
    if (!startTool(process, {QStringLiteral("list-windows"), QStringLiteral("--focused"), QStringLiteral("--format"),
                             QStringLiteral("%{window-id}")},
                   &error)) {
        logLine(QStringLiteral("Failed to get focused window: ") + error);
        return std::nullopt;
    }
    process.waitForFinished(-1);
    const std::optional<QString> text = decodeUtf8(process.readAllStandardOutput());
    const QString trimmed = text ? text->trimmed() : QString();
    // The log shows "nil" for undecodable output and an empty id when the tool printed nothing;
    // the caller gets nullopt for both.
    logLine(QStringLiteral("Focused window ID: ") + (text ? trimmed : QStringLiteral("nil")));
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QStringList AeroSpaceManager::getAllTarselWindowIds()
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    QString error;
    if (!startTool(process, {QStringLiteral("list-windows"), QStringLiteral("--all"), QStringLiteral("--format"),
                             QStringLiteral("%{window-id}|%{app-bundle-id}")},
                   &error)) {
        logLine(QStringLiteral("Failed to list windows: ") + error);
        return {};
    }
    process.waitForFinished(-1);
    const QString text = decodeUtf8(process.readAllStandardOutput()).value_or(QString());
    QStringList ids;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pieces = line.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        // A line such as "42|org.tarsel.Tarsel" yields the id 42. Lines with fewer than two
        // non-empty pieces, or from another application, are dropped.
        if (pieces.size() >= 2 && pieces.at(1) == bundleIdentifier())
            ids.append(pieces.at(0));
    }
    // The quotes are for the log line alone; the returned ids are bare.
    QStringList quoted;
    for (const QString &id : std::as_const(ids))
        quoted.append(QLatin1Char('"') + id + QLatin1Char('"'));
    logLine(QStringLiteral("Found ") + QString::number(ids.size()) + QStringLiteral(" Tarsel windows: [")
            + quoted.join(QStringLiteral(", ")) + QLatin1Char(']'));
    return ids;
}

void AeroSpaceManager::moveToWorkspace(const QString &workspace)
{
    // If no focused window is found, id is nullopt and the command is sent without a window id.
    const std::optional<QString> id = getFocusedWindowId();
    execute(QStringLiteral("move-node-to-workspace ") + workspace, id);
}

void AeroSpaceManager::moveAllTarselWindowsToWorkspace(const QString &workspace)
{
    const QStringList ids = getAllTarselWindowIds();
    logLine(QStringLiteral("Moving ") + QString::number(ids.size()) + QStringLiteral(" Tarsel windows to workspace ")
            + workspace);
    // The ids are collected once before the first move. Each move is waited for, and one that
    // fails does not stop the rest.
    for (const QString &id : ids)
        execute(QStringLiteral("move-node-to-workspace ") + workspace, id);
}

void AeroSpaceManager::onFocusedWindow(const QString &command)
{
    execute(command, getFocusedWindowId());
}

void AeroSpaceManager::placeWindow(HalvornWindowType type)
{
    switch (type) {
    case HalvornWindowType::main:
    case HalvornWindowType::tasks:
    case HalvornWindowType::projects:
    case HalvornWindowType::lists:
        // With this switch off, these windows are neither tiled nor moved, even if a workspace is
        // chosen. An empty workspace means tile but do not move.
        if (m_mainWindowTiling) {
            onFocusedWindow(QStringLiteral("layout tiling"));
            if (!m_preferredWorkspace.isEmpty())
                moveToWorkspace(m_preferredWorkspace);
        }
        break;
    case HalvornWindowType::capture:
    case HalvornWindowType::universal:
        // Unlike the main window switch, switching this off still sends a command: the window is
        // tiled instead of floated.
        onFocusedWindow(m_captureWindowFloating ? QStringLiteral("layout floating") : QStringLiteral("layout tiling"));
        break;
    case HalvornWindowType::settings:
    case HalvornWindowType::welcome:
        onFocusedWindow(QStringLiteral("layout floating"));
        break;
    }
}

void AeroSpaceManager::configureWindow(QWidget *, HalvornWindowType type)
{
    if (!m_isAeroSpaceRunning || !m_isEnabled)
        return;
    // The window is not consulted: the commands act on the window the
    // manager reports as focused, which is the one just opened.
    QTimer::singleShot(100, this, [this, type] { placeWindow(type); });
    // Comes after the placement at 100 ms, because tiling or moving a window changes what there is
    // to balance. placeWindow blocks until its commands end, so the two do not overlap. Both go
    // through execute, which checks the flags again in case they changed during the delay.
    QTimer::singleShot(200, this, [this] { execute(QStringLiteral("balance-sizes")); });
}

void AeroSpaceManager::saveSettings()
{
    Defaults &defaults = Defaults::standard();
    defaults.setValue(kEnabledKey, m_isEnabled);
    defaults.setValue(kWorkspaceKey, m_preferredWorkspace);
    defaults.setValue(kCaptureFloatingKey, m_captureWindowFloating);
    defaults.setValue(kMainTilingKey, m_mainWindowTiling);
}

// Works with the integration switched off too, as only the tool is needed. The "Error" in the text
// for a failed start is what the settings tab looks for when it picks the colour.
QString AeroSpaceManager::reloadAeroSpace()
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QString error;
    if (!startTool(process, {QStringLiteral("reload-config")}, &error))
        return QStringLiteral("Error: ") + error;
    process.waitForFinished(-1);
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (status == 0)
        return QStringLiteral("AeroSpace reloaded!");
    return QStringLiteral("Reload failed (exit ") + QString::number(status) + QStringLiteral(")");
}

#include "moc_AeroSpaceManager.cpp"
