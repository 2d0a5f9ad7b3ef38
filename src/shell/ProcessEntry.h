#pragma once

#include <QString>
#include <QStringList>

// The first step of the process, before any window exists: makes the user's
// language choice ("app.language") this launch's override ("AppleLanguages",
// a one-element list; removed for "system" or no choice, so the system's
// language applies again), and appends one diagnostic block per launch to
// ~/.tarsel-lang-debug.log (created private to the user).
class ProcessEntry
{
public:
    // Returns the block written.
    static QString applyLanguageOverride();
    static QString debugLogPath();
    // ["a", "b"] form of a list; [] when empty.
    static QString printed(const QStringList &list);
};
