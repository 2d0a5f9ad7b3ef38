#pragma once

#include "onboarding/PermissionState.h"

#include <QString>

#include <functional>

// One of the desktop permissions Tarsel asks for (Accessibility, Calendar,
// Reminders, Contacts). Permissions are shared by reference and live as long
// as the permission coordinator that creates them.
class Permission
{
public:
    using Completion = std::function<void(PermissionState)>;

    virtual ~Permission() = default;

    // "accessibility", "calendar", "reminders" or "contacts": the key of the
    // permission in lookups, in its stored prompt memory and in the
    // "permissionStateChanged" notification.
    virtual QString identifier() const = 0;
    virtual QString displayName() const = 0;
    // One sentence: what Tarsel uses the permission for.
    virtual QString purpose() const = 0;
    // The symbol shown beside it.
    virtual QString iconName() const = 0;
    // Only required permissions count as missing at start-up.
    virtual bool isRequired() const = 0;

    // The state as the system reports it now; asks afresh each time. Safe on
    // any thread.
    virtual PermissionState currentState() const = 0;
    virtual PermissionState checkState() = 0;
    // Asks for access, records the request in the prompt memory and calls
    // completion exactly once with the resulting state. Main thread only.
    virtual void request(Completion completion) = 0;
    // Shows where the user can change the permission.
    virtual void openSystemSettings() = 0;
};
