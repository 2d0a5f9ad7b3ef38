#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text a finished entry gets in Archive.org: the whole entry as it
// stood in its file (heading, planning, drawers, body, sub-headings),
// promoted to level 1, preceded by an empty line, with a CLOSED stamp when
// it had none and, when it belonged to a project, an ARCHIVE_FROM property.
// For a bare "* DONE Pay rent" of the project Home that is
//   "\n* DONE Pay rent\nCLOSED: [<stamp>]\n:PROPERTIES:\n:ARCHIVE_FROM: Home\n:END:\n".
class ArchivedEntryText
{
public:
    // `entry` starts with the heading line; `level` is its number of stars.
    static QByteArray build(const QByteArray &entry, int level, const std::optional<QString> &project,
                            const QString &stamp);
};
