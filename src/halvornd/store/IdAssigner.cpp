#include "halvornd/store/IdAssigner.h"

#include "halvornd/org/OrgEditor.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/EntryWriter.h"
#include "halvornd/store/GtdStore.h"

int IdAssigner::assignMissing(EntryWriter &writer)
{
    int assigned = 0;
    const auto model = writer.store().model();
    for (const auto &file : model->files()) {
        bool missing = false;
        for (const TaskEntry &entry : file->entries)
            missing = missing || entry.fileId.isEmpty();
        if (!missing || file->isMirror)
            continue;
        // Only bytes that are still what the snapshot was built from: a file
        // that changed meanwhile is taken up by the next scan.
        const EntryWriter::FileState state = writer.readFile(file->path);
        if (!state.exists || state.document.bytes() != file->document->bytes())
            continue;
        const OrgEditor editor;
        OrgDocument document = state.document;
        int here = 0;
        for (const TaskEntry &entry : file->entries) {
            if (!entry.fileId.isEmpty())
                continue;
            document = document.applied(editor.setProperty(document, entry.heading, "ID", entry.derivedId.toUtf8()));
            ++here;
        }
        try {
            writer.write(file->path, state.fingerprint, document.bytes());
            assigned += here;
        } catch (const FileChanged &) {
            // Saved by someone else between our read and our write: next scan.
        } catch (const RequestError &e) {
            DaemonLog::warn(QStringLiteral("ids"), QStringLiteral("cannot write ids into %1: %2").arg(file->relPath, e.message()));
        }
    }
    return assigned;
}
