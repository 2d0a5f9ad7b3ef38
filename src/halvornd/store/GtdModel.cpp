/*
 * Joins the parsed file snapshots into one model: a task id for each heading, the project and area
 * each belongs to, and the members of each project. Results are kept beside the snapshots in
 * m_resolved, by file and entry index, so a Ref stays meaningful only within the model that gave
 * it. A full build gives out all ids first, then resolves projects and areas file by file, and
 * last the areas taken from linked projects. withFileReplaced makes a new model from an earlier
 * one by redoing these steps for one file and those joined to it, or returns null when a full
 * build is needed.
 */
#include "halvornd/store/GtdModel.h"
#include "halvornd/org/OrgCookies.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

GtdModel::GtdModel(GtdSettings settings, QList<std::shared_ptr<const FileSnapshot>> files)
    : m_settings(std::move(settings)), m_files(std::move(files))
{
    m_resolved.resize(m_files.size());
    m_members.resize(m_files.size());
    for (const auto &f : std::as_const(m_files))
        m_taskCount += f->entries.size();
    m_ids.reserve(m_taskCount);
    m_fileIndex.reserve(m_files.size());

    // Ids: the first occurrence keeps its id, later copies get ~2, ~3 …
    for (int fi = 0; fi < m_files.size(); ++fi) {
        const FileSnapshot &f = *m_files.at(fi);
        m_fileIndex.insert(f.path, fi);
        QList<Resolved> &res = m_resolved[fi];
        res.resize(f.entries.size());
        for (int ei = 0; ei < f.entries.size(); ++ei) {
            const QString id = f.entries.at(ei).id();
            // operator[] adds an empty Ref for an unknown id, so a grown map tells a first
            // occurrence from a copy.
            const qsizetype before = m_ids.size();
            Ref &slot = m_ids[id]; // one lookup: inserts when new
            if (m_ids.size() > before) {
                slot = Ref{fi, ei};
                res[ei].taskId = id;
                continue;
            }
            // Three headings with id "a" become a, a~2 and a~3. The search also steps over a
            // suffixed name already in use, and a later heading whose own id is "a~2" then becomes
            // a~2~2.
            QString copy;
            for (int n = 2;; ++n) {
                copy = id + QStringLiteral("~%1").arg(n);
                if (!m_ids.contains(copy))
                    break;
            }
            res[ei].taskId = copy;
            m_ids.insert(copy, Ref{fi, ei});
            // Makes withFileReplaced refuse this model: taking out one file could change which
            // heading keeps the plain id and how copies elsewhere are numbered.
            m_hasDuplicates = true;
        }
    }

    // Projects by outline, else by a :PROJECT: property naming a project; areas.
    QList<Ref> linkedByProperty;
    // Starts after the id pass is through with all files, because a :PROJECT: property may name a
    // project in a later file.
    for (int fi = 0; fi < m_files.size(); ++fi)
        resolveFile(fi, linkedByProperty, nullptr);
    resolveLinked(linkedByProperty);
}

QStringList GtdModel::duplicateIds() const
{
    QStringList out;
    if (!m_hasDuplicates)
        return out;
    // Copies are the entries whose resolved id differs from their own. A line reads like "a~2 in
    // y.org (a in x.org)", the second path being where the first occurrence lies.
    forEach([&](Ref ref) {
        const QString &reported = resolved(ref).taskId;
        const QString own = entry(ref).id();
        if (reported == own)
            return;
        const auto first = m_ids.constFind(own);
        const QString firstPath = first != m_ids.constEnd() ? file(first->file).path : QString();
        out << QStringLiteral("%1 in %2 (%3 in %4)").arg(reported, file(ref.file).path, own, firstPath);
    });
    return out;
}

// Needs the task ids of all files in place. Member refs are appended, so before a file is resolved
// a second time its old refs must have left m_members, or they would be listed twice.
void GtdModel::resolveFile(int fi, QList<Ref> &linkedByProperty, QSet<MemberKey> *memberKeys)
{
    const FileSnapshot &f = *m_files.at(fi);
    QList<Resolved> &res = m_resolved[fi];
    for (int ei = 0; ei < f.entries.size(); ++ei) {
        const TaskEntry &e = f.entries.at(ei);
        Resolved &r = res[ei];
        // Everything but the id is cleared, so resolving again carries nothing over from the
        // earlier pass.
        r = Resolved{r.taskId, {}, {}, {}};
        // Takes the parent's resolved id, not its own one: a child below a copy points to a~2 and
        // not to the first a.
        if (e.parentEntry >= 0)
            r.parentId = res.at(e.parentEntry).taskId;
        if (e.projectEntry >= 0) {
            r.project = Ref{fi, e.projectEntry};
        } else if (!e.projectProperty.isEmpty()) {
            // A property that names nothing, a heading that is no project, or the entry itself
            // leaves the project invalid.
            auto it = m_ids.constFind(e.projectProperty);
            if (it != m_ids.constEnd() && entry(*it).isProject && !(*it == Ref{fi, ei}))
                r.project = *it;
        }
        // The first of these that is set gives the area: the entry's property, the file's area,
        // the area of a project joined by property, the folder's area, then "reminders" for a
        // mirror file.
        bool viaProject = false;
        if (!e.areaProperty.isEmpty())
            r.areaId = e.areaProperty;
        else if (!f.fileArea.isEmpty())
            r.areaId = f.fileArea;
        else if (r.project.isValid() && e.projectEntry < 0) {
            // Put off to resolveLinked, since the project may lie further on and have no area yet.
            linkedByProperty << Ref{fi, ei};
            viaProject = true;
        }
        if (r.areaId.isEmpty() && !viaProject) {
            if (!f.folderArea.isEmpty())
                r.areaId = f.folderArea;
            else if (f.isMirror)
                r.areaId = QStringLiteral("reminders");
        }
        // Projects are not listed as members of other projects. The list is kept under the
        // project's file and resolved id, so two copies of a project have separate lists.
        if (r.project.isValid() && !e.isProject) {
            const QString &key = m_resolved.at(r.project.file).at(r.project.entry).taskId;
            m_members[r.project.file][key] << Ref{fi, ei};
            if (memberKeys)
                memberKeys->insert(MemberKey{r.project.file, key});
        }
    }
}

void GtdModel::resolveLinked(const QList<Ref> &linkedByProperty)
{
    // Refs are taken in list order: a project that is itself in the list has its final area only
    // for the refs after it.
    for (const Ref &ref : linkedByProperty) {
        Resolved &r = m_resolved[ref.file][ref.entry];
        const QString projectArea = m_resolved.at(r.project.file).at(r.project.entry).areaId;
        const FileSnapshot &f = *m_files.at(ref.file);
        if (!projectArea.isEmpty())
            r.areaId = projectArea;
        else if (!f.folderArea.isEmpty())
            r.areaId = f.folderArea;
        else if (f.isMirror)
            r.areaId = QStringLiteral("reminders");
    }
}

bool GtdModel::replaceableAlone(const GtdModel &previous, int fi, const FileSnapshot &newFile)
{
    // A project joined to another project through :PROJECT: takes its area
    // from it, and what joins it takes the area in turn: such chains are
    // left to a full build, which resolves them in file order.
    auto chained = [](const FileSnapshot &f) {
        for (const TaskEntry &e : f.entries)
            if (e.isProject && e.projectEntry < 0 && !e.projectProperty.isEmpty())
                return true;
        return false;
    };
    if (chained(previous.file(fi)) || chained(newFile))
        return false;

    // The new ids must be unique and not used by another file.
    QSet<QString> newIds;
    newIds.reserve(newFile.entries.size());
    for (const TaskEntry &e : newFile.entries) {
        const QString id = e.id();
        if (newIds.contains(id))
            return false;
        newIds.insert(id);
        // An id held by the file being replaced is fine, as its old ids are taken out first; this
        // lets headings change places within the file.
        const auto it = previous.m_ids.constFind(id);
        if (it != previous.m_ids.constEnd() && it->file != fi)
            return false;
    }
    return true;
}

// Gives the indexes to resolve again, the replaced file first, or nullopt when a full build is
// needed.
std::optional<QList<int>> GtdModel::filesJoinedTo(const GtdModel &previous, int fi)
{
    // Files whose entries join a project of this file through :PROJECT:, or
    // name no project now (the new file may hold it).
    QList<int> affected{fi};
    for (int other = 0; other < previous.m_files.size(); ++other) {
        if (other == fi)
            continue;
        const FileSnapshot &f = previous.file(other);
        bool depends = false;
        for (const int ei : f.linkedByProperty) {
            const TaskEntry &e = f.entries.at(ei);
            const Ref project = previous.m_resolved.at(other).at(ei).project;
            if (!project.isValid() || project.file == fi) {
                // A project's area may change here and pass on to members in further files, which
                // this list would not include.
                if (e.isProject)
                    return std::nullopt;
                depends = true;
            }
        }
        if (depends)
            affected << other;
    }
    return affected;
}

// Must run before resolveFile, whose new refs would be removed too. Refs go by whole file, because
// entry indexes may shift with an edit. The keys returned name the lists that sortMembers has to
// tidy.
QSet<GtdModel::MemberKey> GtdModel::takeOutMembers(const GtdModel &previous, const QList<int> &affected)
{
    const QSet<int> affectedSet(affected.begin(), affected.end());
    QSet<MemberKey> memberKeys;
    for (int af : affected) {
        const FileSnapshot &f = previous.file(af); // the replaced file as it was
        for (int ei = 0; ei < f.entries.size(); ++ei) {
            const Ref project = previous.m_resolved.at(af).at(ei).project;
            if (project.isValid() && !f.entries.at(ei).isProject)
                memberKeys.insert(MemberKey{project.file, previous.m_resolved.at(project.file).at(project.entry).taskId});
        }
    }
    for (const MemberKey &key : std::as_const(memberKeys)) {
        auto &lists = m_members[key.projectFile];
        auto it = lists.find(key.projectId);
        if (it != lists.end())
            it->removeIf([&affectedSet](const Ref &ref) { return affectedSet.contains(ref.file); });
    }
    return memberKeys;
}

// Relies on replaceableAlone: with no duplicates, each heading's own id is its task id.
void GtdModel::replaceIds(const GtdModel &previous, int fi)
{
    // An edit that keeps every heading's id in its place (a new state, a
    // date, a body) leaves the id map as it is: it stays shared with the
    // previous model instead of being copied whole.
    const FileSnapshot &newFile = file(fi);
    const QList<Resolved> &oldResolved = previous.m_resolved.at(fi);
    bool sameIds = oldResolved.size() == newFile.entries.size();
    for (int ei = 0; sameIds && ei < newFile.entries.size(); ++ei)
        sameIds = oldResolved.at(ei).taskId == newFile.entries.at(ei).id();
    // All old ids go before a new one is inserted; otherwise a heading that moved up would have
    // its fresh Ref removed again. A mere swap of a and b also comes here, as their Refs must
    // change.
    if (!sameIds)
        for (const Resolved &r : oldResolved)
            m_ids.remove(r.taskId);
    QList<Resolved> &res = m_resolved[fi];
    res = QList<Resolved>(newFile.entries.size());
    for (int ei = 0; ei < newFile.entries.size(); ++ei) {
        res[ei].taskId = newFile.entries.at(ei).id();
        if (!sameIds)
            m_ids.insert(res[ei].taskId, Ref{fi, ei});
    }
}

void GtdModel::sortMembers(const QSet<MemberKey> &memberKeys)
{
    // In file order, as a full build makes them; none empty.
    for (const MemberKey &key : memberKeys) {
        auto &lists = m_members[key.projectFile];
        auto it = lists.find(key.projectId);
        if (it == lists.end())
            continue;
        // Happens when the last member left or the project itself is gone from the replaced file.
        if (it->isEmpty()) {
            lists.erase(it);
            continue;
        }
        // With members in files 1, 2 and 4, replacing file 2 appends its refs after those of file
        // 4; sorting puts them back between.
        std::sort(it->begin(), it->end(), [](const Ref &a, const Ref &b) {
            return a.file != b.file ? a.file < b.file : a.entry < b.entry;
        });
    }
}

std::shared_ptr<const GtdModel> GtdModel::withFileReplaced(const GtdModel &previous, int fi,
                                                           std::shared_ptr<const FileSnapshot> snapshot)
{
    if (previous.m_hasDuplicates || fi < 0 || fi >= previous.m_files.size())
        return nullptr;
    const FileSnapshot &oldFile = previous.file(fi);
    // The path must stay the same because m_fileIndex is taken over unchanged.
    if (oldFile.path != snapshot->path || !replaceableAlone(previous, fi, *snapshot))
        return nullptr;
    std::optional<QList<int>> affected = filesJoinedTo(previous, fi);
    if (!affected)
        return nullptr;

    std::shared_ptr<GtdModel> model(new GtdModel(previous.m_settings));
    // Qt's containers share their data until written to, so these copies are cheap and changes to
    // the new model leave `previous` as it was.
    model->m_files = previous.m_files;
    // With 100 tasks before, 12 in the old file and 13 in the new, this gives 101. It reads the
    // snapshot, so it comes before the move.
    model->m_taskCount = previous.m_taskCount - oldFile.entries.size() + snapshot->entries.size();
    model->m_files[fi] = std::move(snapshot);
    model->m_resolved = previous.m_resolved;
    model->m_ids = previous.m_ids;
    model->m_fileIndex = previous.m_fileIndex;
    model->m_members = previous.m_members;

    // The affected files' entries leave the member lists, the file's ids are
    // replaced, and the affected files are resolved again.
    QSet<MemberKey> memberKeys = model->takeOutMembers(previous, *affected);
    model->replaceIds(previous, fi);
    // Ascending file order, as in a full build: {3, 0, 5} becomes {0, 3, 5}.
    std::sort(affected->begin(), affected->end());
    QList<Ref> linked;
    for (int af : std::as_const(*affected))
        model->resolveFile(af, linked, &memberKeys);
    model->resolveLinked(linked);
    model->sortMembers(memberKeys);
    return model;
}

std::optional<GtdModel::Ref> GtdModel::find(const QString &taskId) const
{
    auto it = m_ids.constFind(taskId);
    if (it == m_ids.constEnd())
        return std::nullopt;
    return *it;
}

QList<GtdModel::Ref> GtdModel::projectMembers(Ref project) const
{
    // The ref must be valid, as its file is used as an index; a project without members gives an
    // empty list.
    return m_members.at(project.file).value(resolved(project).taskId);
}

QStringList GtdModel::filesDependingOn(const QStringList &paths) const
{
    QSet<int> changed;
    for (const QString &path : paths)
        if (const int index = fileIndex(path); index >= 0)
            changed.insert(index);
    QStringList out;
    for (int fi = 0; fi < m_files.size(); ++fi) {
        if (changed.contains(fi))
            continue;
        for (const int ei : m_files.at(fi)->linkedByProperty) {
            const Ref project = m_resolved.at(fi).at(ei).project;
            // An entry whose project was not found counts as well, since a changed file may now
            // hold it. One such entry is enough to name the file.
            if (!project.isValid() || changed.contains(project.file)) {
                out << m_files.at(fi)->path;
                break;
            }
        }
    }
    return out;
}

QString GtdModel::projectTitle(Ref project) const
{
    return OrgCookies::withoutCookies(entry(project).title);
}

QString GtdModel::areaName(const QString &areaId) const
{
    if (areaId.isEmpty())
        return {};
    // Checked before the settings, so a configured area with this id does not change the name
    // shown.
    if (areaId == QLatin1String("reminders"))
        return QStringLiteral("Reminders");
    if (const AreaConfig *a = m_settings.area(areaId))
        return a->name.isEmpty() ? a->id : a->name;
    return areaId;
}

QByteArray GtdModel::cached(const QString &name, const std::function<QByteArray()> &build) const
{
    // Held while building, so a second thread asking for the same name waits and gets the finished
    // bytes; requests for other names wait too.
    std::lock_guard lock(m_cacheMutex);
    auto it = m_cache.constFind(name);
    if (it != m_cache.constEnd())
        return *it;
    const QByteArray bytes = build();
    // Kept under the name alone, so the name must tell apart everything the bytes depend on
    // besides this model.
    m_cache.insert(name, bytes);
    return bytes;
}
