/*
 * Owns the permissions, answers lookups over them, refreshes their states in the background and
 * runs the steps of asking the user. A refresh reads each permission in its own background task
 * and hands the results to the main thread, where a counter finds the last one and changed() is
 * emitted once. A request passes the stored preference, then an explanation for optional
 * permissions, then the permission's own request, and a new refresh follows the answer.
 * Permissions are held by shared_ptr, so a background read keeps its permission alive by itself.
 */
#include "onboarding/PermissionCoordinator.h"

#include "onboarding/AccessibilityPermission.h"
#include "onboarding/CalendarPermission.h"
#include "onboarding/ContactsPermission.h"
#include "onboarding/PermissionAlerts.h"
#include "onboarding/PermissionPreferencesStore.h"
#include "onboarding/RemindersPermission.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "base/AppNotifications.h"
#include "base/L.h"
#include "base/Logger.h"

#include <QPointer>

namespace {
void coordinatorLog(const QString &text)
{
    Logger::log(text, LogLevel::Info, LogCategory::Permissions);
}

// What one child of a refresh read.
struct StateReading
{
    QString identifier;
    PermissionState earlier = PermissionState::NotDetermined;
    PermissionState later = PermissionState::NotDetermined;
};
} // namespace

PermissionCoordinator &PermissionCoordinator::shared()
{
    static PermissionCoordinator *instance = new PermissionCoordinator;
    return *instance;
}

PermissionCoordinator::PermissionCoordinator(QObject *parent)
    : QObject(parent)
{
    setupPermissions();
}

PermissionCoordinator::PermissionCoordinator(std::vector<std::unique_ptr<Permission>> permissions, QObject *parent)
    : QObject(parent)
{
    for (auto &permission : permissions)
        m_permissions.push_back(std::shared_ptr<Permission>(std::move(permission)));
}

PermissionCoordinator::~PermissionCoordinator() = default;

void PermissionCoordinator::setupPermissions()
{
    coordinatorLog(QStringLiteral("Setting up permissions"));
    // permissions() returns them in this order. A lookup by identifier takes the first match, so
    // identifiers must be unique.
    m_permissions.push_back(std::make_shared<AccessibilityPermission>());
    m_permissions.push_back(std::make_shared<CalendarPermission>());
    m_permissions.push_back(std::make_shared<RemindersPermission>());
    m_permissions.push_back(std::make_shared<ContactsPermission>());
    for (const auto &permission : m_permissions)
        coordinatorLog(QStringLiteral("Registered permission: ") + permission->identifier() + QStringLiteral(" - ")
                       + permission->displayName());
}

QList<Permission *> PermissionCoordinator::permissions() const
{
    // The pointers carry no ownership; they must not be used after the coordinator has let go of
    // the permissions.
    QList<Permission *> list;
    for (const auto &permission : m_permissions)
        list.append(permission.get());
    return list;
}

Permission *PermissionCoordinator::permission(const QString &identifier) const
{
    for (const auto &permission : m_permissions) {
        if (permission->identifier() == identifier)
            return permission.get();
    }
    return nullptr;
}

QList<Permission *> PermissionCoordinator::missingRequiredPermissions() const
{
    QList<Permission *> missing;
    for (const auto &permission : m_permissions) {
        // Anything short of Authorized counts as missing, a state not yet determined included.
        // Folder permissions are built as not required, so they do not appear here.
        if (permission->isRequired() && permission->currentState() != PermissionState::Authorized)
            missing.append(permission.get());
    }
    return missing;
}

bool PermissionCoordinator::hasRequiredPermissions() const
{
    for (const auto &permission : m_permissions) {
        if (permission->isRequired() && permission->currentState() != PermissionState::Authorized)
            return false;
    }
    // Also reached when no permission is required, so an empty list counts as satisfied.
    return true;
}

void PermissionCoordinator::refreshStatesAsync(std::function<void()> done)
{
    coordinatorLog(QStringLiteral("Refreshing permission states async"));
    // Every child reports on the main thread as it finishes; the last one
    // sends the announcement. The shared counter lives with the children.
    const auto remaining = std::make_shared<int>(int(m_permissions.size()));
    // A guarded pointer, because the coordinator may be destroyed while the tasks run; finish then
    // neither emits changed() nor calls done.
    QPointer<PermissionCoordinator> self(this);
    const auto finish = [self, done] {
        if (!self)
            return;
        Q_EMIT self->changed();
        if (done)
            done();
    };
    // With no permissions there is no child to count down to zero, so the end is announced from
    // here.
    if (*remaining == 0) {
        runOnMain(this, finish);
        return;
    }
    for (const auto &owned : m_permissions) {
        std::shared_ptr<Permission> permission = owned;
        const QString identifier = permission->identifier();
        runInBackground([self, permission, identifier, remaining, finish] {
            // Braced initialisation runs left to right, so currentState() is read before
            // checkState().
            StateReading reading{identifier, permission->currentState(), permission->checkState()};
            runOnMain(self, [self, reading, remaining, finish] {
                coordinatorLog(reading.identifier + QStringLiteral(": ")
                               + PermissionStates::rawValue(reading.later));
                if (reading.earlier != reading.later && reading.later == PermissionState::Authorized) {
                    coordinatorLog(reading.identifier + QStringLiteral(" state changed to authorized, posting notification"));
                    NotificationCenter::instance().post(AppNotifications::permissionStateChanged, nullptr,
                                                        {{QStringLiteral("identifier"), reading.identifier}});
                }
                // A plain int is enough because it is only counted down on the main thread. With
                // four permissions it goes from 4 to 0, and whichever result comes fourth calls
                // finish, after its own notification was posted.
                if (--*remaining == 0)
                    finish();
            });
        });
    }
}

void PermissionCoordinator::requestPermission(const QString &identifier, bool showExplanation,
                                              std::function<void(PermissionState)> completion)
{
    Permission *permission = this->permission(identifier);
    if (!permission) {
        if (completion)
            completion(PermissionState::NotDetermined);
        return;
    }
    const PermissionUserPreference preference = PermissionPreferencesStore::shared().loadPreference(identifier);
    // A blocked prompt still answers the caller: completion gets the state as it is now, with no
    // alert and no request.
    if (!preference.shouldPrompt()) {
        coordinatorLog(QStringLiteral("Skipping prompt for ") + identifier + QStringLiteral(" - user preference"));
        if (completion)
            completion(permission->currentState());
        return;
    }
    if (showExplanation && !permission->isRequired()) {
        const int answer = PermissionAlerts::run(
            {L::Permissions::permissionAccessTitle(permission->displayName()),
             permission->purpose() + QStringLiteral("\n\n") + L::Permissions::changeLater(),
             {L::Permissions::grantAccess(), L::Permissions::notNow()},
             PermissionAlerts::Style::Informational});
        // 0 is the first button, grantAccess; the second button (1) and a dismissal (-1) are both
        // stored as a skip. Changing the order of the buttons would therefore change what counts
        // as consent.
        if (answer != 0) {
            PermissionPreferencesStore::shared().recordSkip(identifier);
            if (completion)
                completion(permission->currentState());
            return;
        }
    }
    // The answer may come after this method has returned, as it does for folder permissions, so
    // the coordinator is held by a guarded pointer. If it is gone the refresh is left out, but
    // completion is still called.
    QPointer<PermissionCoordinator> self(this);
    permission->request([self, completion = std::move(completion)](PermissionState state) {
        runOnMain(self, [self] {
            if (self)
                self->refreshStatesAsync();
        });
        if (completion)
            completion(state);
    });
}

void PermissionCoordinator::resetAllPreferences()
{
    // Clears the stored preferences only; the states are not read again here and changed() is not
    // emitted.
    PermissionPreferencesStore::shared().resetAll();
    coordinatorLog(QStringLiteral("Reset all permission preferences"));
}

#include "moc_PermissionCoordinator.cpp"
