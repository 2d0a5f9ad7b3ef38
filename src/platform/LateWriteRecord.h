#pragma once

#include <QString>
#include <QStringList>

// The list of saves kept beside a file (`<name>.late-write-<date>-<time>`),
// shared by every program of ours: whichever program keeps one adds its path
// as a line to `~/.cache/halvorn/late-writes`, and Tarsel, which watches the
// list, tells the user. Lines are appended in one write each, so programs
// adding at the same time do not mix them.
class LateWriteRecord
{
public:
    // The list's path for the user's home.
    static QString path();
    // Adds the path of a kept copy; false when the list cannot be written.
    static bool add(const QString &copy);
    // The paths added since `*offset` (bytes into the list), moving `*offset`
    // past them; a list that was emptied or replaced is read from its start.
    static QStringList readSince(const QString &listPath, qint64 *offset);
};
