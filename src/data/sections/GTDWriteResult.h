#pragma once

#include <QString>
#include <QStringList>

// What one of the sections store's own org-file writes did: a quick capture
// or an archive run. Every entry that could not be handled and every file
// that could not be written is one line in `errors`.
struct GTDWriteResult
{
    QStringList errors;
    int archived = 0;   // finished entries moved into Archive.org

    bool success() const { return errors.isEmpty(); }
};
