/*
 * Passes alerts and settings requests from the permission code to two replaceable callbacks. Each
 * sits in a function-local static, built on first use, so it can be installed at any point of
 * start-up. Until then an alert is answered with -1 and a settings request does nothing, each with
 * a logged warning.
 */
#include "onboarding/PermissionAlerts.h"

#include "base/Logger.h"

namespace {
PermissionAlerts::Presenter &alertPresenterSlot()
{
    static PermissionAlerts::Presenter presenter;
    return presenter;
}
PermissionAlerts::SettingsOpener &settingsOpenerSlot()
{
    static PermissionAlerts::SettingsOpener opener;
    return opener;
}
} // namespace

int PermissionAlerts::run(const Alert &alert)
{
    // A copy: the presenter may be replaced while its alert runs.
    const Presenter presenter = alertPresenterSlot();
    if (!presenter) {
        Logger::log(QStringLiteral("[TARSEL-PERMISSIONS] No alert presenter for: ") + alert.message, LogLevel::Warning,
                    LogCategory::Permissions);
        // Not a button index, so a caller that tests for button 0 does not take it as consent.
        return -1;
    }
    return presenter(alert);
}

void PermissionAlerts::setPresenter(Presenter presenter)
{
    alertPresenterSlot() = std::move(presenter);
}

bool PermissionAlerts::hasPresenter()
{
    return bool(alertPresenterSlot());
}

void PermissionAlerts::openSettings(const QString &identifier, const QString &folder)
{
    // Copied like the presenter, so an opener that installs another one does not destroy itself
    // while running.
    const SettingsOpener opener = settingsOpenerSlot();
    if (opener)
        opener(identifier, folder);
    else
        Logger::log(QStringLiteral("[TARSEL-PERMISSIONS] No settings opener for ") + identifier, LogLevel::Warning,
                    LogCategory::Permissions);
}

void PermissionAlerts::setSettingsOpener(SettingsOpener opener)
{
    settingsOpenerSlot() = std::move(opener);
}
