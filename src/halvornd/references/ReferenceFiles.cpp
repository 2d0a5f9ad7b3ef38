/*
 * Builds the reference list afresh on each call: paths() gives one path per workspace, load()
 * reads and parses those files and numbers repeated ids, and all() and locate() work on that
 * result.
 */
#include "halvornd/references/ReferenceFiles.h"

#include "halvornd/references/ReferenceReader.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/GtdStore.h"

#include <QHash>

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

QList<ReferenceFiles::Loaded> ReferenceFiles::load() const
{
    QList<Loaded> out;
    QHash<QString, int> seen;
    const QStringList files = paths();
    for (int i = 0; i < files.size(); ++i) {
        // The index i ties a path to its workspace, so a missing file is skipped without shifting
        // the workspace ids of the files after it.
        Loaded loaded{m_writer.readFile(files.at(i)), {}};
        if (!loaded.file.exists)
            continue;
        loaded.records = ReferenceReader::read(loaded.file.document, loaded.file.path, workspaceIdOf(i));
        for (ReferenceRecord &r : loaded.records) {
            // The count runs across all files, so the third heading with id a, in whichever file,
            // becomes a~3 while the first keeps a.
            const int n = ++seen[r.ownId()];
            if (n > 1)
                r.duplicateId = r.ownId() + QStringLiteral("~%1").arg(n);
        }
        out.append(std::move(loaded));
    }
    return out;
}

QList<ReferenceRecord> ReferenceFiles::all() const
{
    QList<ReferenceRecord> out;
    for (const Loaded &loaded : load())
        out += loaded.records;
    return out;
}

ReferenceFiles::Located ReferenceFiles::locate(const QString &refId) const
{
    if (!refId.isEmpty()) {
        for (const Loaded &loaded : load()) {
            for (const ReferenceRecord &r : loaded.records) {
                // Compares the numbered id, so a finds the first copy and a~2 the second.
                if (r.id() == refId)
                    return Located{loaded.file, r};
            }
        }
    }
    throw RequestError::notFound(QStringLiteral("Reference not found: %1").arg(refId));
}
