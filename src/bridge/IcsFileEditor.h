#pragma once

#include "bridge/IcsDocument.h"

#include <QString>
#include <functional>

// Changes a user's .ics file safely: one change at a time per file within
// the process, on the file's current text; the new text replaces the file
// through SafeFileWriter (the writers' lock, an exchange verified against
// what was read, the late-write guard), so another program's save is never
// replaced: the change is then made again on the new text. A file read in
// the middle of another program's save in place is read again. A file that
// does not read cleanly is never rewritten.
class IcsFileEditor
{
public:
    enum class Outcome { Written, Removed, Unchanged, Failed };

    // `change` edits the document and returns false (with a reason) when the
    // change cannot be made. When the document has no event, task or journal
    // left afterwards and `removeWhenEmpty` is set, the file is removed.
    // With a `root`, a file that lies outside it (a symbolic link leading
    // elsewhere) is refused: it is read, never written.
    using Change = std::function<bool(IcsDocument &document, QString *error)>;
    static Outcome edit(const QString &path, const Change &change, bool removeWhenEmpty, QString *error,
                        const QString &root = {});

    // Writes a new file; fails when one exists at the path, or (with a
    // `root`) when its folder lies outside the root.
    static bool create(const QString &path, const QByteArray &bytes, QString *error, const QString &root = {});

    // Whether `path` (its nearest existing ancestor for a new file, symbolic
    // links followed) lies inside `root`; otherwise false with a reason.
    static bool insideRoot(const QString &path, const QString &root, QString *error);

    static constexpr int maxAttempts = 5;
};
