#pragma once

#include <QProcessEnvironment>
#include <functional>

// The Linux form of the desktop's Accessibility trust: whether global key
// grabs work, which is true on an X11 session and false elsewhere (Wayland
// lets no program take keys for the whole desktop). The session type is
// fixed at login, so the answer cannot change while the program runs.
//
// The shell installs the exact probe (whether Qt runs on its X11 platform);
// without one the environment decides. Safe on any thread once the probe is
// installed at start-up.
class AccessibilityTrust
{
public:
    static bool isTrusted();
    // Replaces the probe; an empty function restores the environment check.
    static void setProbe(std::function<bool()> probe);
    // Whether an environment describes an X11 session: a DISPLAY, and no sign
    // that the programs run on Wayland or without a display.
    static bool isX11Session(const QProcessEnvironment &environment);
};
