#pragma once

#include "shell/AppPhase.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class DaemonManager;
class GTDFolderApplier;

// Keeps the application's phase and decides, once start-up has wired it,
// between normal operation (daemons started, permissions logged, GTD folder
// checked, phase running) and onboarding. Normal operation starts at most
// once per process: a second completion of onboarding changes nothing.
// Main thread only.
class AppCoordinator : public QObject
{
    Q_OBJECT
public:
    // What the coordinator reads of the onboarding state.
    struct Onboarding
    {
        std::function<bool()> isComplete;
        std::function<QString()> currentStep; // the step's stored name
    };
    // What it reads of the permissions: the identifiers of the required
    // permissions that are not granted (none is required on Linux).
    using MissingPermissions = std::function<QStringList()>;

    static AppCoordinator &shared();

    // The shared coordinator follows the shared onboarding state.
    explicit AppCoordinator(Onboarding onboarding, MissingPermissions missing = {}, QObject *parent = nullptr);

    void setDaemonManager(DaemonManager *manager) { m_daemonManager = manager; }
    DaemonManager *daemonManager() const { return m_daemonManager; }

    AppPhase phase() const { return m_phase; }
    void setPhase(const AppPhase &phase);
    bool isReady() const { return m_isReady; }
    std::optional<QString> lastError() const { return m_lastError; }
    void setLastError(const QString &error) { m_lastError = error; }
    bool isOnboardingComplete() const;

    // Observes the onboarding-complete notification.
    void setupNotifications();
    void checkOnboardingStatus();
    // Called by the onboarding flow: a new current step, and completion.
    // Each completion (also the Setup Assistant's, with the daemons running
    // already) makes the GTD folder it chose halvornd's root.
    void onboardingStepChanged(const QString &step);
    void onboardingCompleted();
    // Sends the chosen GTD folder to halvornd and reports a refusal.
    GTDFolderApplier *folderApplier() const { return m_folderApplier; }
    // Re-checks the required permissions after a change.
    void permissionStateChanged();

    // Terminating phase, then the daemons are stopped.
    void terminate();

    // "phase", "isReady", "onboardingComplete", "onboardingStep",
    // "requiredPermissionsGranted", "lastError", in that order.
    QList<QPair<QString, QVariant>> diagnosticInfo() const;
    // The exported log with a diagnostics block appended; none when the log
    // could not be exported.
    std::optional<QString> exportDiagnostics() const;

Q_SIGNALS:
    void phaseChanged(const AppPhase &phase);
    void readyChanged(bool ready);

private:
    void startNormalOperation();
    void enterOnboarding();
    void startDaemons();
    void checkCriticalPermissions();
    void restoreGTDDirectoryAccess();

    Onboarding m_onboarding;
    MissingPermissions m_missingPermissions;
    DaemonManager *m_daemonManager = nullptr;
    GTDFolderApplier *m_folderApplier = nullptr;
    AppPhase m_phase = AppPhase::launching();
    bool m_isReady = false;
    bool m_inOnboarding = false;
    std::optional<QString> m_lastError;
};
