#pragma once

#include <QByteArrayView>
#include <QString>

// The mark that tells a Reminders mirror file (written by halvornd) from the
// user's own: a `#+HALVORN_MIRROR: reminders` keyword before the first
// heading, outside src, example and other verbatim blocks, as halvornd's org
// parser reads keywords and headings (OrgTextLine, OrgVerbatimBlocks). The
// one judgement halvornd (before writing into a mirror file) and Tarsel
// (before deleting the mirror of a list turned off) both make.
class ReminderMirrorMark
{
public:
    // Whether a file's bytes (a byte order mark and CRLF lines allowed)
    // carry the mark.
    static bool isIn(QByteArrayView bytes);
    // Whether the regular file at `path` carries the mark; false when it
    // cannot be read.
    static bool isInFile(const QString &path);

    static QString key() { return QStringLiteral("HALVORN_MIRROR"); }
    static QString value() { return QStringLiteral("reminders"); }
};
