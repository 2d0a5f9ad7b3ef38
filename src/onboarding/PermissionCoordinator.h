#pragma once

#include "onboarding/Permission.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The one registry of Tarsel's permissions and the only place that asks the
// user for one. It holds Accessibility, Calendar, Reminders and Contacts in
// that order, re-reads their states together, explains a permission before
// asking for it and honours the stored prompt memory. It keeps no states:
// views read each permission's state when changed() tells them to. Main
// thread only, apart from the state reads of a refresh.
class PermissionCoordinator : public QObject
{
    Q_OBJECT
public:
    static PermissionCoordinator &shared();

    // The four system permissions; shared() is the one the application uses.
    explicit PermissionCoordinator(QObject *parent = nullptr);
    // Given permissions, in their order (tests).
    explicit PermissionCoordinator(std::vector<std::unique_ptr<Permission>> permissions, QObject *parent = nullptr);
    ~PermissionCoordinator() override;

    QList<Permission *> permissions() const;
    Permission *accessibility() const { return permission(QStringLiteral("accessibility")); }
    Permission *calendar() const { return permission(QStringLiteral("calendar")); }
    Permission *reminders() const { return permission(QStringLiteral("reminders")); }
    Permission *contacts() const { return permission(QStringLiteral("contacts")); }
    // The first permission with exactly this identifier, or nullptr.
    Permission *permission(const QString &identifier) const;

    // The required permissions that are not authorized, in order; only
    // required ones are read.
    QList<Permission *> missingRequiredPermissions() const;
    bool hasRequiredPermissions() const;

    // Reads every state twice (before and after a fresh check) on worker
    // threads, then on the main thread logs each, posts
    // "permissionStateChanged" for each that turned authorized between its
    // two reads, emits changed() once and calls done.
    void refreshStatesAsync(std::function<void()> done = {});

    // Asks the user for a permission when the prompt memory allows: first an
    // explanation (when showExplanation holds) whose "Not Now" is remembered,
    // then the system request, followed by a refresh. completion gets the
    // state exactly once: at once when nothing is asked, otherwise when the
    // permission reports (on the main thread). An unknown identifier gets
    // NotDetermined.
    void requestPermission(const QString &identifier, bool showExplanation,
                           std::function<void(PermissionState)> completion);

    // Forgets every permission's prompt memory.
    void resetAllPreferences();

Q_SIGNALS:
    // The states may have changed; emitted at the end of every refresh.
    void changed();

private:
    void setupPermissions();

    // Shared with the workers of a refresh, which may outlive the coordinator.
    std::vector<std::shared_ptr<Permission>> m_permissions;
};
