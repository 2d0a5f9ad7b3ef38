#pragma once

#include "halvornd/references/ReferenceRecord.h"
#include "halvornd/store/EntryWriter.h"

#include <QList>
#include <QString>
#include <QStringList>

// The References.org file of every active root: reading all references and
// finding one by id on the current bytes of its file.
class ReferenceFiles
{
public:
    explicit ReferenceFiles(EntryWriter &writer) : m_writer(writer) {}

    // A reference located on freshly read bytes.
    struct Located
    {
        EntryWriter::FileState file;
        ReferenceRecord record;
    };

    // <root>/References.org of each active root, in workspace order.
    QStringList paths() const;
    // Where new references go: the References.org of the write root.
    QString writePath() const;

    // Every reference of the active roots, in file order.
    QList<ReferenceRecord> all() const;
    // Throws RequestError(not_found) when no reference has the id.
    Located locate(const QString &refId) const;

private:
    struct Loaded
    {
        EntryWriter::FileState file;
        QList<ReferenceRecord> records;
    };
    // Every file that exists, read now. An id met again (a heading copied
    // by hand) is reported as `<id>~2`, `<id>~3` … so each row names one
    // heading.
    QList<Loaded> load() const;
    QString workspaceIdOf(int index) const;

    EntryWriter &m_writer;
};
