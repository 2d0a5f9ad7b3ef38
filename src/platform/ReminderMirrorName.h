#pragma once

#include <QString>

// The file halvornd mirrors a Reminders list into, in `<GTD root>/Reminders`:
// one rule for halvornd, which writes the file, and for Tarsel, which finds
// and removes it.
class ReminderMirrorName
{
public:
    // `<title>.org` as one safe path component: `/` and control characters
    // become `-`, a leading `.` becomes `_`, an empty title `_`, and the name
    // is cut (by whole characters) to the file system's 255 bytes.
    static QString fileName(const QString &listTitle);
};
