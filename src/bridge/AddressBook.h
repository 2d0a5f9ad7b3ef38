#pragma once

#include "bridge/VCard.h"

#include <QList>
#include <QString>

// The vCards under the contacts root: the .vcf files in the root and in each
// of its folders (one folder per address book), in path order. A file that
// holds no readable card, or is larger than maxBytes, is skipped with one
// log line and named in `skipped` (its path under the root, and why). A
// folder or file not opened for want of a descriptor (EMFILE, ENFILE), or a
// folder whose listing failed part-way, is named with `noDescriptor` set: the
// cards are then not all there, and the reading stops.
class AddressBook
{
public:
    struct SkippedFile
    {
        QString path;
        QString reason;
        bool noDescriptor = false;
    };
    static constexpr qint64 maxBytes = 64 * 1024 * 1024;

    static QList<VCard> load(const QString &root, QList<SkippedFile> *skipped = nullptr);
    // The first file or folder `skipped` names for want of a descriptor, as
    // a reason to fail the request; empty when there is none.
    static QString failureOf(const QList<SkippedFile> &skipped);
};
