/*
 * Steers the application from launch through onboarding or straight to normal operation, and
 * finally to termination. checkOnboardingStatus makes the first choice; after that, a completion
 * arriving by signal or by notification leads to startNormalOperation, which m_isReady guards
 * against a second run. m_inOnboarding tells whether step changes and completions belong to the
 * start-up flow. The daemon manager has to be set before any of this, since starting the daemons
 * goes through it.
 */
#include "shell/AppCoordinator.h"

#include "onboarding/OnboardingState.h"
#include "onboarding/PermissionCoordinator.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/RegularFile.h"
#include "base/AppNotifications.h"
#include "shell/DaemonManager.h"
#include "shell/GTDFolderApplier.h"
#include "base/Logger.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

AppCoordinator &AppCoordinator::shared()
{
    // The initialiser runs once, on first use, so the connections below are made once too. The
    // object is held by a plain pointer and not destroyed at exit.
    static AppCoordinator *instance = [] {
        OnboardingState &state = OnboardingState::shared();
        PermissionCoordinator &permissions = PermissionCoordinator::shared();
        auto *coordinator = new AppCoordinator(
            {[&state] { return state.isComplete(); },
             [&state] { return OnboardingSteps::rawValue(state.currentStep()); }},
            [&permissions] {
                // Asked afresh at every check, so the answer reflects the permissions at that
                // moment.
                QStringList missing;
                for (Permission *permission : permissions.missingRequiredPermissions())
                    missing.append(permission->identifier());
                return missing;
            });
        // Every announcement of the permissions re-checks the required ones.
        QObject::connect(&permissions, &PermissionCoordinator::changed, coordinator,
                         [coordinator] { coordinator->permissionStateChanged(); });
        QObject::connect(&state, &OnboardingState::currentStepChanged, coordinator,
                         [coordinator](OnboardingStep step) {
                             coordinator->onboardingStepChanged(OnboardingSteps::rawValue(step));
                         });
        QObject::connect(&state, &OnboardingState::completed, coordinator,
                         [coordinator] { coordinator->onboardingCompleted(); });
        return coordinator;
    }();
    return *instance;
}

AppCoordinator::AppCoordinator(Onboarding onboarding, MissingPermissions missing, QObject *parent)
    : QObject(parent)
    , m_onboarding(std::move(onboarding))
    , m_missingPermissions(std::move(missing))
    , m_folderApplier(new GTDFolderApplier(this))
{
}

void AppCoordinator::setPhase(const AppPhase &phase)
{
    // The member is set before the signal, so a slot that calls phase() gets the new value. The
    // signal is sent even when the phase is the same as before.
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

bool AppCoordinator::isOnboardingComplete() const
{
    // An unset function counts as onboarding not complete.
    return m_onboarding.isComplete && m_onboarding.isComplete();
}

void AppCoordinator::setupNotifications()
{
    // The same completion may also arrive through onboardingCompleted. Whichever comes first
    // starts normal operation and the other finds m_isReady set. Unlike that method, this path
    // does not look at m_inOnboarding.
    NotificationCenter::instance().observe(AppNotifications::onboardingComplete, this, [this](const Notification &) {
        Logger::lifecycle(QStringLiteral("Received onboarding completion notification"));
        startNormalOperation();
    });
}

// Passes through the checking phase and ends in running or onboarding before it returns, so
// observers of phaseChanged should be connected before this call.
void AppCoordinator::checkOnboardingStatus()
{
    Logger::lifecycle(QStringLiteral("Checking onboarding status"));
    setPhase(AppPhase::checkingOnboarding());
    if (isOnboardingComplete()) {
        Logger::lifecycle(QStringLiteral("Onboarding complete - proceeding to normal operation"));
        startNormalOperation();
    } else {
        Logger::lifecycle(QStringLiteral("Onboarding needed - entering onboarding flow"));
        enterOnboarding();
    }
}

void AppCoordinator::enterOnboarding()
{
    // Set before the phase is announced, so a step change or completion triggered by a slot is
    // already accepted.
    m_inOnboarding = true;
    setPhase(AppPhase::onboarding(m_onboarding.currentStep ? m_onboarding.currentStep()
                                                           : QStringLiteral("welcome")));
}

void AppCoordinator::onboardingStepChanged(const QString &step)
{
    // Steps reported outside the start-up flow are ignored; otherwise running the assistant again
    // later would pull the phase back from running to onboarding.
    if (m_inOnboarding && !m_isReady)
        setPhase(AppPhase::onboarding(step));
}

void AppCoordinator::onboardingCompleted()
{
    if (m_inOnboarding) {
        Logger::lifecycle(QStringLiteral("Onboarding completed via publisher"));
        startNormalOperation();
    }
    // Outside the condition on purpose: a completion with the daemons already running still has to
    // apply the chosen folder. On a first completion this comes after the daemons were told to
    // start.
    m_folderApplier->applyStored();
}

void AppCoordinator::startNormalOperation()
{
    if (m_isReady) {
        // The daemons run already; a second completion must not start them again.
        Logger::lifecycle(QStringLiteral("Normal operation already started"));
        return;
    }
    Logger::lifecycle(QStringLiteral("Starting normal operation"));
    // The daemons go first. The permission and folder checks only write to the log, so neither a
    // missing permission nor an unreadable folder keeps the application from running.
    startDaemons();
    checkCriticalPermissions();
    Logger::lifecycle(QStringLiteral("Restoring app state"));
    restoreGTDDirectoryAccess();
    m_inOnboarding = false;
    setPhase(AppPhase::running());
    // Slots of phaseChanged that run directly still see isReady() as false; code that needs it
    // true should wait for readyChanged.
    m_isReady = true;
    Q_EMIT readyChanged(true);
    Logger::lifecycle(QStringLiteral("App is ready - normal operation started"));
}

void AppCoordinator::startDaemons()
{
    if (!m_daemonManager) {
        Logger::log(QStringLiteral("DaemonManager not set!"), LogLevel::Error, LogCategory::Daemon);
        return;
    }
    Logger::daemon(QStringLiteral("Starting daemons"));
    m_daemonManager->startAll();
}

void AppCoordinator::checkCriticalPermissions()
{
    // Without a function to ask, nothing counts as missing.
    const QStringList missing = m_missingPermissions ? m_missingPermissions() : QStringList();
    if (!missing.isEmpty())
        Logger::log(QStringLiteral("Missing required permissions: ") + missing.join(QStringLiteral(", ")),
                    LogLevel::Warning, LogCategory::Permissions);
    else
        Logger::log(QStringLiteral("All required permissions granted"), LogLevel::Info, LogCategory::Permissions);
}

void AppCoordinator::permissionStateChanged()
{
    Logger::log(QStringLiteral("Permission state changed"), LogLevel::Info, LogCategory::Permissions);
    checkCriticalPermissions();
}

void AppCoordinator::restoreGTDDirectoryAccess()
{
    // On Linux the "bookmark" is the folder's plain path, checked for access.
    const auto path = Defaults::standard().string(QStringLiteral("gtdDirectoryBookmark"));
    // No stored folder is an ordinary state and logged as information. A stored one that cannot be
    // read is logged as an error below.
    if (!path || path->isEmpty()) {
        Logger::log(QStringLiteral("No GTD directory bookmark saved"), LogLevel::Info, LogCategory::App);
        return;
    }
    const QFileInfo info(*path);
    if (!info.isDir() || !info.isReadable()) {
        Logger::log(QStringLiteral("Failed to access GTD directory"), LogLevel::Error, LogCategory::App);
        return;
    }
    Logger::log(QStringLiteral("Restored GTD directory access: ") + info.absoluteFilePath(), LogLevel::Info,
                LogCategory::App);
}

void AppCoordinator::terminate()
{
    Logger::lifecycle(QStringLiteral("App will terminate"));
    // The phase changes first, so observers learn of the shutdown before the daemons are stopped.
    setPhase(AppPhase::terminating());
    if (m_daemonManager) {
        Logger::daemon(QStringLiteral("Stopping daemons"));
        m_daemonManager->stopAll();
    }
    Logger::lifecycle(QStringLiteral("Saving app state"));
}

QList<QPair<QString, QVariant>> AppCoordinator::diagnosticInfo() const
{
    const QStringList missing = m_missingPermissions ? m_missingPermissions() : QStringList();
    // The order matters, because exportDiagnostics writes the entries as they come, one "key:
    // value" line each, such as "isReady: true".
    return {
        {QStringLiteral("phase"), m_phase.displayName()},
        {QStringLiteral("isReady"), m_isReady},
        {QStringLiteral("onboardingComplete"), isOnboardingComplete()},
        {QStringLiteral("onboardingStep"),
         m_onboarding.currentStep ? m_onboarding.currentStep() : QStringLiteral("welcome")},
        {QStringLiteral("requiredPermissionsGranted"), missing.isEmpty()},
        {QStringLiteral("lastError"), m_lastError.value_or(QStringLiteral("none"))},
    };
}

// Lets the logger write its export, then reads that file back whole and rewrites it with the
// diagnostics at the end. Once the export exists its path is returned, even when the block could
// not be added.
std::optional<QString> AppCoordinator::exportDiagnostics() const
{
    Logger::log(QStringLiteral("Exporting diagnostics"), LogLevel::Info, LogCategory::App);
    const std::optional<QString> path = Logger::exportLogs();
    if (!path)
        return std::nullopt;
    QStringList lines;
    for (const auto &[key, value] : diagnosticInfo()) {
        const QString text = value.typeId() == QMetaType::Bool
                                 ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                 : value.toString();
        lines.append(key + QStringLiteral(": ") + text);
    }
    QFile in(*path);
    if (!RegularFile::open(in))
        return path;
    QByteArray text = in.readAll();
    in.close();
    text += "\n\n=== DIAGNOSTICS ===\n" + lines.join(QLatin1Char('\n')).toUtf8() + "\n";
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the exported log as it was.
    QSaveFile out(*path);
    if (out.open(QIODevice::WriteOnly)) {
        // Access is limited to the owner before any text is written.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(text);
        out.commit();
    }
    return path;
}

#include "moc_AppCoordinator.cpp"
