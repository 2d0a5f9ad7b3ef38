#pragma once

#include "data/sections/GTDTask.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The sections panel's own reading of the org files, used when halvornd's
// index cannot be opened. Only level-1 headings with one of the keywords
// TODO, NEXT, WAITING, SOMEDAY, PROJECT or DONE are entries.
class OrgSectionScanner
{
public:
    struct ParsedFile
    {
        QList<GTDTask> open;
        QList<GTDTask> finished;   // DONE entries
    };

    struct Sections
    {
        QList<GTDTask> next;
        QList<GTDTask> waiting;
        QList<GTDTask> overdue;
        QList<GTDTask> projects;
        QList<GTDTask> someday;
        QList<GTDTask> inbox;
        QList<GTDTask> done;
    };

    // Every .org file under `gtdDirectory` (hidden files and folders and
    // anything whose path below the folder contains "Archive" left out),
    // sorted into the section lists; nothing when the folder cannot be read.
    static std::optional<Sections> scan(const QString &gtdDirectory, const QDateTime &now);

    // The entries of one file. A file that is not readable UTF-8 gives none.
    // Lines are counted at line feeds, so a CR LF file numbers its lines as
    // an editor and halvornd do.
    static ParsedFile parseOrgFile(const QString &path);

    // The project a file's entries belong to, from its path: the component
    // after "Projects" (".org" removed), else the one after "Areas", else the
    // file name without ".org".
    static std::optional<QString> extractProject(const QString &path);

    // A heading's text after the keyword, split into title and tags the way
    // the scan does: a trailing tag group is cut off and bracketed runs
    // ("[#A]", "[2/3]") are removed from the title.
    static void splitTitle(const QString &rest, QString *title, QStringList *tags);
    static QString trimBlanks(const QString &text);
};
