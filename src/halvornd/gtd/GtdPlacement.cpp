/*
 * Decides which file and which place in it an entry goes to, then leaves the cutting and inserting
 * to GtdMoves. The public operations locate the entry, choose a destination from the model and the
 * settings, and pass the entry's own edits down as a callback, so that edits and move are made on
 * the same document. withOwnEdits prepares that document and the id by which the entry is found
 * afterwards. A project that is alone in its file is the exception: there the file itself is
 * renamed. Checks that can refuse a destination folder come before anything is created in it.
 */
#include "halvornd/gtd/GtdPlacement.h"

#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/org/OrgCookies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// rename that never replaces an existing file.
bool renameNoReplace(const QString &from, const QString &to)
{
#ifdef SYS_renameat2
    // The kernel checks and renames in one step, so a file created in between is not overwritten.
    // It fails with EEXIST then, which projectToFolder uses to pick another name.
    return ::syscall(SYS_renameat2, AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                     QFile::encodeName(to).constData(), 1 /* RENAME_NOREPLACE */) == 0;
#else
    if (QFile::exists(to))
        return false;
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

QString freeName(const QString &folder, const QString &base)
{
    // Numbering starts at 2: Plan.org, then Plan-2.org, then Plan-3.org. The name is free only at
    // the moment of the check.
    QString candidate = folder + QLatin1Char('/') + base + QStringLiteral(".org");
    for (int n = 2; QFile::exists(candidate); ++n)
        candidate = folder + QLatin1Char('/') + base + QStringLiteral("-%1.org").arg(n);
    return candidate;
}

} // namespace

QString GtdPlacement::writeRoot() const
{
    const auto &ws = m_writer.store().settings().workspaces;
    // The first workspace is the one written to by default; the result is empty when none is
    // configured.
    return ws.isEmpty() ? QString() : ws.first().root;
}

QString GtdPlacement::rootOf(const QString &path) const
{
    const int wi = m_writer.store().workspaceOf(path);
    // A path outside all workspaces falls back to the default root.
    return wi < 0 ? writeRoot() : m_writer.store().settings().workspaces.at(wi).root;
}

QString GtdPlacement::tasksFileOf(const QString &root, const QString &areaDir) const
{
    QString dir = areaDir;
    // An area folder given as "work/" must yield the same path as "work", since paths are compared
    // as text elsewhere.
    while (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return root + QLatin1Char('/') + dir + QStringLiteral("/Tasks.org");
}

void GtdPlacement::ensureFile(const QString &path, const QByteArray &text)
{
    if (QFile::exists(path))
        return;
    EntryWriter::FileState state;
    state.path = path;
    // Tells the writer that no file is expected here, so one that has appeared since the check
    // above surfaces as FileChanged instead of being overwritten.
    state.exists = false;
    try {
        m_writer.writeState(state, text);
    } catch (const FileChanged &) {
        // Created meanwhile by someone else: use theirs.
    }
}

// Builds the entry's edited document without writing it. With `forceId` the id is kept in the
// document even if `ownEdits` changes nothing, which moves need: the entry must be found again
// after its derived id may have changed. editInPlace passes false, so an edit without effect
// leaves the file alone.
GtdPlacement::EditedEntry GtdPlacement::withOwnEdits(const QString &taskId, const OwnEdits &ownEdits, bool forceId)
{
    EditedEntry p{m_writer.locate(taskId), {}, {}};
    EntryEditor ed(p.target.document, p.target.heading);
    // A derived id is written before the edits, not after: an edit that
    // removes the drawer's last property (focus off, an area taken off)
    // would otherwise drop the drawer, and the id would come back in a new
    // one that has lost the old one's indentation and spelling.
    const QString id = EntryWriter::idToMaterialise(p.target);
    if (!id.isEmpty())
        ed.setProperty(QStringLiteral("ID"), id);
    // A plain inbox heading is listed as TODO; the first change writes that
    // keyword, before the change itself (a new title "DONE deal" must stay
    // the title of an open entry, and a moved heading must stay a task).
    if (p.target.entry.state == QLatin1String("TODO") && ed.keyword().isEmpty())
        ed.setState(QStringLiteral("TODO"));
    ed.countChangesFromHere();
    if (ownEdits)
        ownEdits(ed);
    if (ed.changed() || forceId) {
        p.document = ed.document();
        // `id` is empty when there was nothing to write, and then the id already in the file is
        // used.
        p.entryId = id.isEmpty() ? p.target.entry.fileId : id;
    } else {
        p.document = p.target.document; // nothing of the entry's own changed: no write, no id
        p.entryId = p.target.entry.fileId;
    }
    // Reached when the entry has no id in its file and none was written: the id it is known by
    // stands in.
    if (p.entryId.isEmpty())
        p.entryId = p.target.entry.id();
    return p;
}

GtdMoves::Placed GtdPlacement::editInPlace(const QString &taskId, const OwnEdits &ownEdits, bool *changed)
{
    // The entry is located inside the lambda, so a repeated run starts from the file as it is then
    // and not from an outdated fingerprint.
    return m_writer.retrying([&] {
        EditedEntry p = withOwnEdits(taskId, ownEdits, false);
        // Compares bytes, so an edit that ends in the same text is neither written nor reported as
        // a change.
        const bool differs = p.document.bytes() != p.target.document.bytes();
        if (changed)
            *changed = differs;
        if (differs)
            m_writer.write(p.target.path, p.target.fingerprint, p.document);
        const int h = m_moves.headingById(p.document, p.target.path, p.entryId);
        return GtdMoves::Placed{p.target.path, h >= 0 ? p.document.heading(h).line + 1 : p.target.entry.line};
    });
}

GtdMoves::Placed GtdPlacement::toProject(const QString &taskId, const QString &projectId, const OwnEdits &ownEdits)
{
    return m_writer.retrying([&]() -> GtdMoves::Placed {
        const EntryWriter::Target task = m_writer.locate(taskId);
        const auto projectRef = task.model->find(projectId);
        // A project missing from the snapshot may only mean that a file is being changed, so the
        // writer decides which error to raise.
        if (!projectRef)
            m_writer.notFoundUnlessChanging(*task.model, QStringLiteral("Project not found: %1").arg(projectId));
        if (!task.model->entry(*projectRef).isProject || !task.model->entry(*projectRef).isOpen())
            throw RequestError::notFound(QStringLiteral("Project not found: %1").arg(projectId));
        const TaskEntry &project = task.model->entry(*projectRef);
        const GtdModel::Resolved &res = task.model->resolved(task.ref);
        // All three must hold: the task sits under a project in the file, that project is the one
        // asked for, and it is the immediate parent. A deeper descendant is moved up to be a
        // direct child.
        const bool directChild = task.entry.projectEntry >= 0 && res.project == *projectRef
            && task.document.heading(task.heading).parent == project.heading;
        if (directChild) {
            bool changed = false;
            return editInPlace(taskId, [&](EntryEditor &ed) {
                if (ownEdits)
                    ownEdits(ed);
                // The place in the file already ties the task to its project, so the PROJECT link
                // is dropped and the order among its siblings stays.
                ed.setProperty(QStringLiteral("PROJECT"), std::nullopt);
            }, &changed);
        }
        const QString projectPath = task.model->file(projectRef->file).path;
        if (projectPath == task.path && project.heading >= task.heading
            && task.document.heading(project.heading).line < task.document.heading(task.heading).subtreeEnd)
            throw RequestError::invalid(QStringLiteral("Cannot move a heading into its own subtree"));

        EditedEntry p = withOwnEdits(taskId, [&](EntryEditor &ed) {
            if (ownEdits)
                ownEdits(ed);
            ed.setProperty(QStringLiteral("PROJECT"), std::nullopt);
        });
        const QString projectTaskId = task.model->resolved(*projectRef).taskId;
        // Empty when the project already has a written id. Otherwise destEdit writes the derived
        // one, so that the id it is looked up by stays with it.
        const QString projectNewId = project.fileId.isEmpty() ? project.derivedId : QString();
        auto destEdit = [projectNewId](const OrgDocument &doc, int h) {
            if (projectNewId.isEmpty())
                return doc;
            EntryEditor e(doc, h);
            e.setProperty(QStringLiteral("ID"), projectNewId);
            return e.document();
        };
        // The heading -1 is only a placeholder: move() fills it in from projectTaskId, in the
        // destination as it is then.
        return m_moves.move(p.target, p.document, p.target.heading, p.entryId, projectPath,
                            {OrgEditor::InsertPoint::LastChild, -1}, destEdit, projectTaskId);
    });
}

void GtdPlacement::refuseOutsideRoot(const QString &folder) const
{
    // The folder as it resolves (its nearest existing ancestor, symbolic
    // links followed) must lie inside the root it belongs to: a linked area
    // folder that points elsewhere is read, never written through.
    QString existing = QDir::cleanPath(folder);
    // The folder may not exist yet. Climbing to the nearest existing ancestor gives something
    // canonicalFilePath can resolve, as it returns an empty string for a missing path.
    while (!existing.isEmpty() && !QFileInfo::exists(existing))
        existing = QFileInfo(existing).absolutePath();
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    // rootOf expects a file path, so a made-up file name inside the folder is passed; the file
    // need not exist.
    const QString root = QFileInfo(rootOf(folder + QStringLiteral("/x.org"))).canonicalFilePath();
    // The slash keeps a sibling with the same beginning out: for the root /data/gtd, the folder
    // /data/gtd-old is refused and /data/gtd/work accepted.
    if (resolved.isEmpty() || root.isEmpty() || (resolved != root && !resolved.startsWith(root + QLatin1Char('/'))))
        throw RequestError::invalid(QStringLiteral("The area folder is outside the GTD folder: %1").arg(folder));
}

GtdMoves::Placed GtdPlacement::toFileEnd(const QString &taskId, const QString &destPath, const QByteArray &newFileText,
                                         const OwnEdits &ownEdits)
{
    // Must precede ensureFile, which already writes to the folder.
    refuseOutsideRoot(QFileInfo(destPath).absolutePath());
    ensureFile(destPath, newFileText);
    return m_writer.retrying([&] {
        EditedEntry p = withOwnEdits(taskId, ownEdits);
        return m_moves.move(p.target, p.document, p.target.heading, p.entryId, destPath,
                            {OrgEditor::InsertPoint::EndOfFile, -1});
    });
}

// Has three outcomes: a project already in the folder only gets its edits, one alone in its file
// takes the whole file along, and one that shares its file is moved out into a new file named
// after its title. An empty `areaProperty` removes AREA.
GtdMoves::Placed GtdPlacement::projectToFolder(const QString &taskId, const QString &folder, const QString &areaProperty,
                                               const OwnEdits &ownEdits)
{
    return m_writer.retrying([&]() -> GtdMoves::Placed {
        EditedEntry p = withOwnEdits(taskId, [&](EntryEditor &ed) {
            if (ownEdits)
                ownEdits(ed);
            ed.setProperty(QStringLiteral("AREA"), areaProperty.isEmpty() ? std::nullopt : std::optional<QString>(areaProperty));
        });
        const OrgDocument &doc = p.document;
        const int h = p.target.heading;
        // Only the very folder counts: a project in a subfolder of it is still moved.
        if (QFileInfo(p.target.path).absolutePath() == QDir::cleanPath(folder)) {
            if (doc.bytes() != p.target.document.bytes())
                m_writer.write(p.target.path, p.target.fingerprint, doc);
            return {p.target.path, doc.heading(h).line + 1};
        }
        // Alone in its file: only file keywords and blank lines besides its own subtree.
        bool alone = doc.heading(h).level == 1 && doc.heading(h).subtreeEnd == doc.lineCount()
            && doc.children(-1).size() == 1;
        for (int line = 0; alone && line < doc.heading(h).line; ++line) {
            const QByteArray text = doc.lineText(line).toByteArray().trimmed();
            if (!text.isEmpty() && !text.startsWith("#+"))
                alone = false;
        }
        refuseOutsideRoot(folder);
        QDir().mkpath(folder);
        // Renaming the whole file also carries along the file keywords above the heading, which a
        // subtree move would leave behind.
        if (alone) {
            // The file's new path changes every derived id in it: write them.
            m_writer.checkEditorLock(p.target.path);
            const OrgDocument withIds = m_moves.withIdsWritten(p.target, doc, h);
            // Written before the rename, while the old path still yields the ids clients hold. If
            // the rename then fails, the project stays where it was under the same ids.
            if (withIds.bytes() != p.target.document.bytes())
                m_writer.write(p.target.path, p.target.fingerprint, withIds);
            const QString base = QFileInfo(p.target.path).completeBaseName();
            QString dest = freeName(folder, base);
            // If Plan.org is taken between the check and the rename, the next try asks for a free
            // name from "Plan-2", giving Plan-2.org or, if that exists too, Plan-2-2.org. An error
            // other than EEXIST ends the loop.
            for (int n = 2; !renameNoReplace(p.target.path, dest); ++n) {
                if (errno != EEXIST)
                    throw RequestError::io(QStringLiteral("Cannot move %1: %2")
                                               .arg(QFileInfo(p.target.path).fileName(), QString::fromLocal8Bit(strerror(errno))));
                dest = freeName(folder, base + QStringLiteral("-%1").arg(n));
            }
            // The rename did not go through the writer, so the store is told of both paths: the
            // one that is gone and the new one.
            m_writer.store().reloadFile(p.target.path);
            m_writer.store().reloadFile(dest);
            // The line from `doc` still holds, as withIdsWritten adds ids only to headings below
            // this one.
            return {dest, doc.heading(h).line + 1};
        }
        // A progress cookie such as [1/3] would otherwise become part of the file name and soon be
        // out of date.
        const QString title = OrgCookies::withoutCookies(doc.title(h));
        const QString dest = freeName(folder, OrgSanitizer::slug(title));
        return m_moves.move(p.target, doc, h, p.entryId, dest, {OrgEditor::InsertPoint::EndOfFile, -1});
    });
}

// Tries the cases in order: back to the inbox, an area missing from the settings, the area the
// entry already has, and a real move. Projects go to folders and tasks to the end of a file.
// `areaKnown` becomes false only for an area missing from the settings.
GtdMoves::Placed GtdPlacement::toArea(const QString &taskId, const QString &areaId, bool *areaKnown, const OwnEdits &ownEdits)
{
    if (areaKnown)
        *areaKnown = true;
    const EntryWriter::Target target = m_writer.locate(taskId);
    const QString root = rootOf(target.path);
    const bool isProject = target.entry.isProject;
    if (areaId.isEmpty() || areaId == QLatin1String("inbox")) {
        if (isProject)
            return projectToFolder(taskId, root + QStringLiteral("/Projects"), QString(), ownEdits);
        // A top-level inbox heading keeps its place. A nested one is moved to the end of the
        // inbox, which takes it out from under its parent.
        if (target.model->file(target.ref.file).isInbox && target.entry.level == 1)
            return editInPlace(taskId, [&](EntryEditor &ed) {
                if (ownEdits)
                    ownEdits(ed);
                ed.setProperty(QStringLiteral("AREA"), std::nullopt);
            });
        // Tasks go to the inbox of the first workspace, whichever workspace they come from, while
        // a project above stays within its own root.
        return toFileEnd(taskId, writeRoot() + QStringLiteral("/Inbox.org"), QByteArray(), [&](EntryEditor &ed) {
            if (ownEdits)
                ownEdits(ed);
            ed.setProperty(QStringLiteral("AREA"), std::nullopt);
        });
    }
    const AreaConfig *area = m_writer.store().settings().area(areaId);
    if (!area) {
        if (areaKnown)
            *areaKnown = false;
        // Without settings there is no folder to move to, so the entry stays in place and carries
        // the area as a property.
        return editInPlace(taskId, [&](EntryEditor &ed) {
            if (ownEdits)
                ownEdits(ed);
            ed.setProperty(QStringLiteral("AREA"), areaId);
        });
    }
    // Already in this area: neither its place nor its AREA property is touched.
    if (target.model->resolved(target.ref).areaId == areaId)
        return editInPlace(taskId, ownEdits);
    if (isProject)
        return projectToFolder(taskId, root + QLatin1Char('/') + area->dir, QString(), ownEdits);
    // Used only if Tasks.org has to be created. An area named Home gives "#+TITLE: Home — tasks";
    // without a name its id is used.
    const QByteArray header = QStringLiteral("#+TITLE: %1 — tasks\n").arg(area->name.isEmpty() ? area->id : area->name).toUtf8();
    return toFileEnd(taskId, tasksFileOf(root, area->dir), header, [&](EntryEditor &ed) {
        if (ownEdits)
            ownEdits(ed);
        ed.setProperty(QStringLiteral("AREA"), std::nullopt);
    });
}

GtdMoves::Placed GtdPlacement::toAreaDir(const QString &taskId, const QString &dir, const OwnEdits &ownEdits)
{
    // Cleaning first brings climbing paths into a form the test below recognises: "a/../../b"
    // becomes "../b" and "a/.." becomes ".".
    QString clean = QDir::cleanPath(dir);
    if (clean.isEmpty() || clean.startsWith(QLatin1Char('/')) || clean == QLatin1String("..")
        || clean.startsWith(QLatin1String("../")) || clean == QLatin1String("."))
        throw RequestError::invalid(QStringLiteral("Invalid area folder: %1").arg(dir));
    const EntryWriter::Target target = m_writer.locate(taskId);
    // The title takes the last folder only: "work/clients" gives the title "clients" in
    // <root>/work/clients/Tasks.org.
    const QString name = QFileInfo(clean).fileName();
    const QByteArray header = QStringLiteral("#+TITLE: %1 — tasks\n").arg(name).toUtf8();
    return toFileEnd(taskId, tasksFileOf(rootOf(target.path), clean), header, [&](EntryEditor &ed) {
        if (ownEdits)
            ownEdits(ed);
        ed.setProperty(QStringLiteral("AREA"), std::nullopt);
    });
}

GtdMoves::Placed GtdPlacement::detach(const QString &taskId, const OwnEdits &ownEdits)
{
    const EntryWriter::Target target = m_writer.locate(taskId);
    const GtdModel::Ref project = target.model->resolved(target.ref).project;
    // Shared by all outcomes below, so the PROJECT property goes even when it resolves to no
    // project.
    auto prepDetach = [&](EntryEditor &ed) {
        if (ownEdits)
            ownEdits(ed);
        ed.setProperty(QStringLiteral("PROJECT"), std::nullopt);
    };
    if (!project.isValid())
        return editInPlace(taskId, prepDetach);
    if (target.entry.projectEntry < 0) // linked by property only: drop the link
        return editInPlace(taskId, prepDetach);
    // The area is that of the project, read before the move: once detached, the task can no longer
    // be traced to it.
    const QString areaId = target.model->resolved(project).areaId;
    const AreaConfig *area = m_writer.store().settings().area(areaId);
    if (area) {
        const QByteArray header = QStringLiteral("#+TITLE: %1 — tasks\n").arg(area->name.isEmpty() ? area->id : area->name).toUtf8();
        return toFileEnd(taskId, tasksFileOf(rootOf(target.path), area->dir), header, [&](EntryEditor &ed) {
            prepDetach(ed);
            ed.setProperty(QStringLiteral("AREA"), std::nullopt);
        });
    }
    // A project without a configured area leaves no Tasks.org to choose, so the task returns to
    // the default inbox.
    return toFileEnd(taskId, writeRoot() + QStringLiteral("/Inbox.org"), QByteArray(), [&](EntryEditor &ed) {
        prepDetach(ed);
        ed.setProperty(QStringLiteral("AREA"), std::nullopt);
    });
}

// With `afterId` the entry goes right behind that entry's subtree; without it, to the front of the
// given project, else of the project it sits in, else of its own file. Unlike toProject, a closed
// project is accepted.
GtdMoves::Placed GtdPlacement::reorder(const QString &taskId, const QString &afterId, const QString &projectId)
{
    return m_writer.retrying([&]() -> GtdMoves::Placed {
        const EntryWriter::Target task = m_writer.locate(taskId);
        // An entry placed after itself stays put, and no id is written for it.
        if (!afterId.isEmpty() && afterId == taskId)
            return {task.path, task.entry.line};
        QString destPath;
        QString destId;
        OrgEditor::InsertPoint point;
        std::optional<GtdModel::Ref> projectRef;
        if (!projectId.isEmpty()) {
            projectRef = task.model->find(projectId);
            if (!projectRef)
                m_writer.notFoundUnlessChanging(*task.model, QStringLiteral("Project not found: %1").arg(projectId));
            if (!task.model->entry(*projectRef).isProject)
                throw RequestError::notFound(QStringLiteral("Project not found: %1").arg(projectId));
        }
        if (!afterId.isEmpty()) {
            const auto after = task.model->find(afterId);
            if (!after)
                m_writer.notFoundUnlessChanging(*task.model, QStringLiteral("Task not found: %1").arg(afterId));
            // The project takes precedence over `afterId`: if that entry belongs elsewhere, the
            // moved one becomes the project's last child.
            if (projectRef && !(task.model->resolved(*after).project == *projectRef)) {
                destPath = task.model->file(projectRef->file).path;
                destId = projectId;
                point.where = OrgEditor::InsertPoint::LastChild;
            } else {
                destPath = task.model->file(after->file).path;
                destId = afterId;
                point.where = OrgEditor::InsertPoint::AfterSubtree;
            }
        } else {
            GtdModel::Ref parent = projectRef ? *projectRef : GtdModel::Ref{};
            // Only a project the entry sits under in the file counts here; one linked by property
            // alone leaves the entry at the top level of its own file.
            if (!parent.isValid() && task.entry.projectEntry >= 0)
                parent = task.model->resolved(task.ref).project;
            if (parent.isValid()) {
                destPath = task.model->file(parent.file).path;
                destId = task.model->resolved(parent).taskId;
                point.where = OrgEditor::InsertPoint::FirstChild;
            } else {
                destPath = task.path;
                point.where = OrgEditor::InsertPoint::FirstTopLevel;
            }
        }
        EditedEntry p = withOwnEdits(taskId, {});
        // For FirstTopLevel `destId` is empty, so move() looks up no anchor heading.
        return m_moves.move(p.target, p.document, p.target.heading, p.entryId, destPath, point, {}, destId);
    });
}
