#pragma once

#include <QString>

class OrgDocument;

// The mark that tells a Reminders mirror file (written by halvornd) from the
// user's own: a `#+HALVORN_MIRROR: reminders` keyword before the first
// heading, as the org parser reads keywords and headings. The one judgement
// halvornd (before writing into a mirror file) and Tarsel (before deleting
// the mirror of a list turned off) both make.
class ReminderMirrorMark
{
public:
    static bool isIn(const OrgDocument &doc);
    // Whether the regular file at `path` carries the mark; false when it
    // cannot be read.
    static bool isInFile(const QString &path);

    static QString key() { return QStringLiteral("HALVORN_MIRROR"); }
    static QString value() { return QStringLiteral("reminders"); }
};
