/*
 * Presents working global key grabs as a permission. The state is asked of AccessibilityTrust at
 * each check and nothing is cached here. A request cannot change that state: it records the
 * prompt, shows a matching alert and reports what it found. Alerts and store updates are queued to
 * the main thread, so request() returns without waiting for them.
 */
#include "onboarding/AccessibilityPermission.h"

#include "onboarding/PermissionAlerts.h"
#include "onboarding/PermissionPreferencesStore.h"
#include "platform/AccessibilityTrust.h"
#include "base/L.h"
#include "base/Logger.h"

#include <QCoreApplication>

namespace {
void accessibilityLog(const QString &text)
{
    Logger::log(QStringLiteral("[TARSEL-ACCESSIBILITY] ") + text, LogLevel::Info, LogCategory::Permissions);
}

// Always queued, even when called from the main thread, so the function runs on a later turn of
// the event loop. The application object has to exist by then.
void queueOnMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}
} // namespace

AccessibilityPermission::AccessibilityPermission()
    : BasePermission(QStringLiteral("accessibility"), &L::Permissions::accessibilityDisplayName,
                     &L::Permissions::accessibilityPurpose, QStringLiteral("hand.raised.fill"), false)
{
}

PermissionState AccessibilityPermission::currentState() const
{
    const bool trusted = AccessibilityTrust::isTrusted();
    accessibilityLog(QStringLiteral("Global key grabs work: %1").arg(trusted ? 1 : 0));
    Logger::log(QStringLiteral("Accessibility permission check: ") + (trusted ? QStringLiteral("GRANTED")
                                                                             : QStringLiteral("NOT GRANTED")),
                LogLevel::Info, LogCategory::Permissions);
    // Grabs that do not work give NotDetermined, so this permission never reports a denial.
    return trusted ? PermissionState::Authorized : PermissionState::NotDetermined;
}

PermissionState AccessibilityPermission::checkState()
{
    return currentState();
}

void AccessibilityPermission::request(Completion completion)
{
    // The queued functions capture this copy instead of the object, so they do not depend on its
    // lifetime.
    const QString id = identifier();
    // Recorded for both outcomes, and queued first so that it runs before the alert.
    queueOnMain([id] { PermissionPreferencesStore::shared().recordPrompt(id); });
    const bool trusted = AccessibilityTrust::isTrusted();
    accessibilityLog(QStringLiteral("Requested, global key grabs work: %1").arg(trusted ? 1 : 0));
    Logger::log(QStringLiteral("Triggered Accessibility permission request, current state: ")
                    + (trusted ? QStringLiteral("GRANTED") : QStringLiteral("NOT GRANTED")),
                LogLevel::Info, LogCategory::Permissions);
    if (trusted) {
        queueOnMain([id] {
            PermissionPreferencesStore::shared().clearSkip(id);
            PermissionAlerts::run({L::Permissions::accessibilityGrantedTitle(),
                                   L::Permissions::accessibilityGrantedMessage(), {L::Common::ok()},
                                   PermissionAlerts::Style::Informational});
        });
        // Runs at once in the caller's thread, without waiting for the alert queued above.
        if (completion)
            completion(PermissionState::Authorized);
        return;
    }
    // Nothing to wait for: another session needs a new login.
    queueOnMain([completion = std::move(completion)] {
        // Here the completion comes after the alert call and on the main thread, unlike in the
        // granted case.
        PermissionAlerts::run({L::Permissions::accessibilityInstructionsTitle(),
                               L::Permissions::accessibilityInstructionsMessage(), {L::Common::ok()},
                               PermissionAlerts::Style::Informational});
        accessibilityLog(QStringLiteral("No X11 session: global hotkeys stay unavailable"));
        if (completion)
            completion(PermissionState::NotDetermined);
    });
}

void AccessibilityPermission::openSystemSettings()
{
    PermissionAlerts::openSettings(identifier(), QString());
}
