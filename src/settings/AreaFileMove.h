#pragma once

#include <QString>

// Moves an area's files from its old folder to its new one. Every entry
// directly inside the old folder (hidden ones too, subfolders whole) is
// renamed into the new folder, which is created when missing. Nothing moves
// when a name is already taken in the new folder or the new folder lies in
// the old one; a rename that fails midway puts back what had moved, so the
// files are either all in the new folder or all where they were. Each
// rename is atomic and never replaces a file. Blocks; run it off the GUI
// thread.
namespace AreaFileMove {

// True when `folder` exists and holds at least one entry.
bool hasEntries(const QString &folder);
// Empty on success, else what went wrong. On success the emptied old
// folder is removed.
QString run(const QString &from, const QString &to);

} // namespace AreaFileMove
