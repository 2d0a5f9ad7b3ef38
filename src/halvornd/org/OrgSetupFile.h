#pragma once

#include "halvornd/org/OrgKeywords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A file's `#+SETUPFILE:` lines, followed as org follows them: a local path
// (absolute, `~/…`, or relative to the folder of the file that names it) is
// read and its own setup files in turn, each file once and to a bounded
// depth; a remote one (`https://…`) is not fetched.
class OrgSetupFile
{
public:
    // The keywords a document of `path` holding `bytes` is parsed with: those
    // declared by its setup files (declared, so the file's own lines are
    // added to them), else `configured`.
    // `setupFiles`, when given, receives every local setup file named (read
    // or missing), so a change of one can re-read the files that use it.
    // A setup file whose file system does not answer within
    // BoundedFileAccess's bound is not waited for; `unanswered`, when given,
    // receives the first such (the keywords are then incomplete), or `path`
    // itself when its own folder does not answer.
    static OrgKeywords keywordsFor(const QString &path, const QByteArray &bytes, const OrgKeywords &configured,
                                   QStringList *setupFiles = nullptr, QString *unanswered = nullptr);
};
