#pragma once

#include <QString>

// Writes a synthetic GTD tree: Inbox.org, area folders and project files
// with a realistic mix of states, dates, properties and bodies. The same
// seed gives the same bytes.
class GtdTreeGenerator
{
public:
    struct Result
    {
        int files = 0;
        int headings = 0;
        qint64 bytes = 0;
    };

    // About 50 headings per file, or `files` files of about headings / files
    // each (a few large files, as many keep their lists).
    static Result generate(const QString &root, int headings, quint32 seed = 1, int files = 0);
};
