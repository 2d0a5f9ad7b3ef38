#pragma once

#include "onboarding/BasePermission.h"

// Whether global hotkeys can work (AccessibilityTrust): on Linux that is an
// X11 session. Never denied or restricted: without it the state is not
// determined. The session type is fixed at login, so a request cannot change
// the answer while Tarsel runs; it says what the answer means instead.
class AccessibilityPermission : public BasePermission
{
public:
    AccessibilityPermission();

    PermissionState currentState() const override;
    PermissionState checkState() override;
    // Records the request. With trust it calls completion with Authorized
    // before it returns and then tells the user the hotkeys work; without it
    // it shows how to get an X11 session and then calls completion with
    // NotDetermined, on the main thread.
    void request(Completion completion) override;
    // Tarsel's own integrations settings.
    void openSystemSettings() override;
};
