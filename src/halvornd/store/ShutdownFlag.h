#pragma once

// Raised once, when halvornd is asked to stop: from then on the long walks
// and scans give up where they are, so that no phase (the first scan, the
// watcher's set-up, a sweep) holds the stop up. What a walk cut short found
// is never taken for the tree: a scan or sweep that sees the flag changes
// nothing.
class ShutdownFlag
{
public:
    static void raise();
    static bool isRaised();
};
