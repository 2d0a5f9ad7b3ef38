/*
 * Replaces one area id by another in the org files under the configured workspace roots. rename
 * checks the ids, collects the paths and adds up the changes; renameIn reads one file, gathers its
 * replacements in an OrgEdit and writes them in one go through the shared EntryWriter. The paths
 * are collected before the first write, and the list of changed files drives the way back when a
 * later file fails.
 */
#include "halvornd/gtd/GtdAreaRename.h"

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEdit.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/EntryWriter.h"
#include "halvornd/store/FolderWalk.h"
#include "halvornd/store/GtdStore.h"

#include <QDebug>

GtdAreaRename::GtdAreaRename(GtdStore &store, EntryWriter &writer) : m_store(store), m_writer(writer)
{
}

QJsonObject GtdAreaRename::rename(const Params &p)
{
    const QString oldId = p.requiredId(QStringLiteral("old_id"));
    const QString newId = p.requiredId(QStringLiteral("new_id"));
    // A line break would end the property line that carries the id, so such a new id is refused
    // before a file is read.
    if (newId.isEmpty() || newId.contains(QLatin1Char('\n')))
        throw RequestError::invalid(QStringLiteral("Invalid area id: empty"));
    int entries = 0;
    QStringList changed;
    if (oldId != newId && !oldId.isEmpty()) {
        QStringList paths;
        for (const Workspace &w : m_store.settings().workspaces) {
            // Archive files included (ARCHIVE_AREA); nothing a link leads to outside the root.
            FolderWalk(w.root).run({}, [&paths](const FolderWalk::Item &file) {
                if (!file.outsideRoot && file.rel.endsWith(QLatin1String(".org")))
                    paths << file.path;
            });
        }
        // All files or none: when one cannot be written, the files already
        // changed get the old id back before the failure is answered.
        try {
            for (const QString &path : std::as_const(paths)) {
                // A file without a match returns 0 and stays out of changed, so the way back
                // leaves it alone.
                if (const int here = renameIn(path, oldId.toUtf8(), newId.toUtf8())) {
                    entries += here;
                    changed << path;
                }
            }
        } catch (...) {
            // A failure in this loop is logged and the loop goes on, so one stuck file does not
            // hold up the rest; the first exception is the one rethrown.
            for (const QString &path : std::as_const(changed)) {
                try {
                    renameIn(path, newId.toUtf8(), oldId.toUtf8());
                } catch (...) {
                    qWarning().noquote() << "[gtd] area rename: cannot give" << path << "its old area id back";
                }
            }
            throw;
        }
    }
    return QJsonObject{{QStringLiteral("old_id"), oldId}, {QStringLiteral("new_id"), newId},
                       {QStringLiteral("entries_changed"), entries}, {QStringLiteral("files_changed"), int(changed.size())}};
}

int GtdAreaRename::renameIn(const QString &path, const QByteArray &oldBytes, const QByteArray &newBytes)
{
    int changedHere = 0;
    m_writer.retrying([&] {
        // Counted afresh in each run, so a repeated attempt on a file with 3 matches still yields
        // 3, not 6.
        changedHere = 0;
        const EntryWriter::FileState file = m_writer.readFile(path);
        const OrgDocument &doc = file.document;
        OrgEdit edit;
        auto consider = [&](const OrgProperty &prop) {
            const QByteArray key = doc.text(prop.key).toUpper();
            if ((key == "AREA" || key == "ARCHIVE_AREA") && doc.view(prop.value) == oldBytes) {
                edit.add(prop.value.start, prop.value.length, newBytes);
                ++changedHere;
            }
        };
        for (const OrgProperty &prop : doc.fileProperties())
            consider(prop);
        for (int h = 0; h < doc.headingCount(); ++h)
            for (const OrgProperty &prop : doc.properties(h))
                consider(prop);
        for (const OrgFileKeyword &k : doc.fileKeywords()) {
            if (doc.text(k.key).toUpper() != "PROPERTY")
                continue;
            const QByteArray value = doc.text(k.value);
            const QList<QByteArray> words = value.simplified().split(' ');
            if (words.size() == 2 && words.at(0).toUpper() == "AREA" && words.at(1) == oldBytes) {
                // The last occurrence, because the id may also occur in the word AREA: for the id
                // A in "AREA A" the first match is at 0, the value at 5.
                const qsizetype at = value.lastIndexOf(oldBytes);
                edit.add(k.value.start + at, oldBytes.size(), newBytes);
                ++changedHere;
            }
        }
        if (!edit.isEmpty())
            m_writer.write(path, file.fingerprint, edit.apply(doc.bytes()));
    });
    return changedHere;
}
