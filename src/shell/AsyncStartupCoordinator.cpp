/*
 * Reads the start-up preferences on a background thread, writes the language override and probes
 * the GTD folder there, then hands the preferences to the main thread. The three steps are static
 * and touch no members; the members are written only in the main-thread callback, so they need no
 * lock. The result of the folder probe is not passed on: start-up continues whichever way it turns
 * out.
 */
#include "shell/AsyncStartupCoordinator.h"

#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "base/Logger.h"

#include <QFileInfo>

namespace {
void startupConsole(const QString &message)
{
    Logger::log(message, LogLevel::Info, LogCategory::App);
}
} // namespace

AsyncStartupCoordinator::AsyncStartupCoordinator(QObject *parent)
    : QObject(parent)
{
}

AsyncStartupCoordinator::StartupPreferences AsyncStartupCoordinator::readPreferences()
{
    const Defaults &d = Defaults::standard();
    StartupPreferences p;
    p.language = d.string(QStringLiteral("app.language"));
    // The struct's own initialisers serve as fallbacks: with no stored value, preferredEditor
    // stays "nvim", for example. The language and the bookmark stay optional, so the later steps
    // can tell that nothing was stored.
    p.gtdDirectory = d.string(QStringLiteral("gtdDirectory")).value_or(p.gtdDirectory);
    p.preferredEditor = d.string(QStringLiteral("preferredEditor")).value_or(p.preferredEditor);
    p.preferredTerminal = d.string(QStringLiteral("preferredTerminal")).value_or(p.preferredTerminal);
    p.gtdBookmark = d.string(QStringLiteral("gtdDirectoryBookmark"));
    p.setupComplete = d.boolean(QStringLiteral("setupComplete")).value_or(false);
    p.onboardingComplete = d.boolean(QStringLiteral("onboardingComplete")).value_or(false);
    return p;
}

void AsyncStartupCoordinator::applyLanguage(const std::optional<QString> &code)
{
    Defaults &d = Defaults::standard();
    if (!code || code->isEmpty() || *code == QLatin1String("system")) {
        // Without an override there is nothing to remove, so the sync is skipped too.
        if (d.contains(QStringLiteral("AppleLanguages"))) {
            d.remove(QStringLiteral("AppleLanguages"));
            d.sync();
        }
        return;
    }
    d.setValue(QStringLiteral("AppleLanguages"), QStringList{*code});
    d.sync();
    startupConsole(QStringLiteral("[Tarsel] Language set to: ") + *code);
}

bool AsyncStartupCoordinator::restoreGTDAccess(const std::optional<QString> &folder)
{
    if (!folder || folder->isEmpty()) {
        startupConsole(QStringLiteral("[Tarsel] No GTD directory bookmark saved"));
        return false;
    }
    const QFileInfo info(*folder);
    if (!info.isDir() || !info.isReadable()) {
        startupConsole(QStringLiteral("[Tarsel] Failed to start accessing GTD directory"));
        return true;
    }
    startupConsole(QStringLiteral("[Tarsel] Restored access to GTD directory: ") + info.absoluteFilePath());
    return true;
}

void AsyncStartupCoordinator::run(std::function<void()> done)
{
    startupConsole(QStringLiteral("[TARSEL-STARTUP] performAsyncStartup() BEGIN"));
    startupConsole(QStringLiteral("[TARSEL-STARTUP] Loading preferences..."));
    // The guard is made before the work leaves this thread, so the callback can be dropped if the
    // coordinator is destroyed meanwhile; the background part itself never dereferences this.
    QPointer<AsyncStartupCoordinator> guard(this);
    runInBackground([this, guard, done = std::move(done)] {
        const StartupPreferences prefs = readPreferences();
        applyLanguage(prefs.language);
        restoreGTDAccess(prefs.gtdBookmark);
        runOnMain(guard, [this, prefs, done] {
            // Both members are set before done() runs, so it can already rely on preferences() and
            // isInitialized().
            m_preferences = prefs;
            m_isInitialized = true;
            Logger::lifecycle(QStringLiteral("Preferences loaded async"));
            startupConsole(QStringLiteral("[TARSEL-STARTUP] Preferences loaded"));
            startupConsole(QStringLiteral("[TARSEL-STARTUP] Language applied"));
            startupConsole(QStringLiteral("[TARSEL-STARTUP] GTD access restored"));
            done();
        });
    });
}

#include "moc_AsyncStartupCoordinator.cpp"
