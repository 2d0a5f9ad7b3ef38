#pragma once

#include "onboarding/PermissionAlerts.h"

// Shows the permission layer's alerts as modal message boxes over the active
// window.
class PermissionAlertDialog
{
public:
    // Makes this the presenter of PermissionAlerts.
    static void install();
    static int run(const PermissionAlerts::Alert &alert);
};
