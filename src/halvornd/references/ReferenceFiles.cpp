#include "halvornd/references/ReferenceFiles.h"

#include "halvornd/GtdStore.h"
#include "halvornd/RequestError.h"
#include "halvornd/references/ReferenceReader.h"

QStringList ReferenceFiles::paths() const
{
    QStringList out;
    for (const Workspace &w : m_writer.store().settings().workspaces)
        out << w.root + QStringLiteral("/References.org");
    return out;
}

QString ReferenceFiles::writePath() const
{
    const QStringList all = paths();
    return all.isEmpty() ? QString() : all.first();
}

QString ReferenceFiles::workspaceIdOf(int index) const
{
    return m_writer.store().settings().workspaces.value(index).id;
}

QList<ReferenceRecord> ReferenceFiles::all() const
{
    QList<ReferenceRecord> out;
    const QStringList files = paths();
    for (int i = 0; i < files.size(); ++i) {
        const EntryWriter::FileState file = m_writer.readFile(files.at(i));
        if (file.exists)
            out += ReferenceReader::read(file.document, file.path, workspaceIdOf(i));
    }
    return out;
}

ReferenceFiles::Located ReferenceFiles::locate(const QString &refId) const
{
    if (!refId.isEmpty()) {
        const QStringList files = paths();
        for (int i = 0; i < files.size(); ++i) {
            EntryWriter::FileState file = m_writer.readFile(files.at(i));
            if (!file.exists)
                continue;
            for (const ReferenceRecord &r : ReferenceReader::read(file.document, file.path, workspaceIdOf(i))) {
                if (r.id() == refId)
                    return Located{std::move(file), r};
            }
        }
    }
    throw RequestError::notFound(QStringLiteral("Reference not found: %1").arg(refId));
}
