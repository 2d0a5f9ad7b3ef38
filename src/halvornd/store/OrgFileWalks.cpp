/*
 * Gathers the indexed org files of the workspaces, walking a root when its memory reports a change
 * and answering from the list stored with that memory otherwise. The memories and lists live in
 * m_rootWalks between calls, so enumerate() alters shared state and takes no lock of its own. The
 * removal of temporaries is separate: it is static and walks the roots without any memory.
 */
#include "halvornd/store/OrgFileWalks.h"

#include "halvornd/store/FolderWalk.h"
#include "halvornd/store/GtdStore.h"
#include "platform/SafeFileWriter.h"

#include <algorithm>

QList<OrgFileWalks::Found> OrgFileWalks::enumerate(const GtdSettings &settings, bool fresh, qsizetype *listed,
                                                   qsizetype *folders)
{
    QList<Found> out;
    // A root that left the settings loses its memory; if it comes back later, it starts with an
    // empty one.
    std::erase_if(m_rootWalks, [&settings](const auto &walk) {
        return std::none_of(settings.workspaces.cbegin(), settings.workspaces.cend(),
                            [&walk](const Workspace &w) { return w.root == walk.first; });
    });
    for (int wi = 0; wi < settings.workspaces.size(); ++wi) {
        const QString &root = settings.workspaces.at(wi).root;
        // Only org files are ever indexed: the others need no remembering.
        RootWalk &walk = m_rootWalks
                             .try_emplace(root, RootWalk{WalkMemory([](const QString &name) {
                                                             return name.endsWith(QLatin1String(".org"));
                                                         }),
                                                         {}})
                             .first->second;
        if (fresh)
            walk.memory.relistAll();
        if (!walk.memory.unchanged()) {
            // Archive folders and the checklists are read separately, if at all.
            const auto scanned = [](const FolderWalk::Item &folder) {
                return folder.rel != QLatin1String("Checklists") && folder.rel != QLatin1String("Archive")
                    && !folder.rel.endsWith(QLatin1String("/Archive"));
            };
            // The file callback only appends, so the last walk's files have to go first or they
            // would be listed twice.
            walk.found.clear();
            FolderWalk(root).run(
                scanned,
                [&](const FolderWalk::Item &file) {
                    if (GtdStore::isIndexedPath(file.rel))
                        walk.found.append(Found{file.path, file.rel, wi, file.size});
                },
                &walk.memory);
            if (listed)
                *listed += walk.memory.listed();
            out += walk.found;
        } else {
            for (Found f : std::as_const(walk.found)) {
                // The stored index dates from the walk that found the file. If the workspaces were
                // reordered since, a root that was number 0 may now be number 1.
                f.workspace = wi;
                f.size = -1; // stat where it is needed
                out.append(std::move(f));
            }
        }
        if (folders)
            *folders += walk.memory.folders();
    }
    return out;
}

int OrgFileWalks::removeStaleTemporaries(const GtdSettings &settings)
{
    int removed = 0;
    // Unlike enumerate(), this also enters the Archive and Checklists folders.
    for (const Workspace &w : settings.workspaces)
        FolderWalk(w.root).run([&removed](const FolderWalk::Item &folder) {
            if (folder.outsideRoot)
                return false; // halvornd never writes there
            removed += SafeFileWriter::removeStaleTemporaries(folder.path);
            return true;
        });
    return removed;
}
