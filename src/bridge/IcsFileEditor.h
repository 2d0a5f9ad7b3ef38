#pragma once

#include "bridge/IcsDocument.h"

#include <QString>
#include <functional>

// Changes a user's .ics file safely: one change at a time per file within
// the process, on the file's current text; the new text replaces the file
// atomically and only when the file still holds what was read (another
// program may write it meanwhile: then the change is made again on the new
// text). A file that does not read cleanly is never rewritten.
class IcsFileEditor
{
public:
    enum class Outcome { Written, Removed, Unchanged, Failed };

    // `change` edits the document and returns false (with a reason) when the
    // change cannot be made. When the document has no event, task or journal
    // left afterwards and `removeWhenEmpty` is set, the file is removed.
    using Change = std::function<bool(IcsDocument &document, QString *error)>;
    static Outcome edit(const QString &path, const Change &change, bool removeWhenEmpty, QString *error);

    // Writes a new file; fails when one exists at the path.
    static bool create(const QString &path, const QByteArray &bytes, QString *error);

    static constexpr int maxAttempts = 5;
};
