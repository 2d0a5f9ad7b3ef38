/*
 * Joins the entries of the file snapshots into one model with unique task ids, parents, projects
 * and areas. The constructor works in three passes, because a link can point to an entry in a
 * later file: ids first, then links and direct areas, then the areas taken over from a linked
 * project. Results lie in m_resolved, parallel to the entries of each file, and a Ref holds the
 * file and entry index into both. The queries read these tables, and cached() keeps built byte
 * arrays by name.
 */
#include "halvornd/GtdModel.h"

#include <QRegularExpression>
#include <QSet>

GtdModel::GtdModel(GtdSettings settings, QList<std::shared_ptr<const FileSnapshot>> files)
    : m_settings(std::move(settings)), m_files(std::move(files))
{
    m_resolved.resize(m_files.size());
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
            // The lookup inserts a missing key, so a grown hash tells a first occurrence from a
            // repeat.
            const qsizetype before = m_ids.size();
            Ref &slot = m_ids[id]; // one lookup: inserts when new
            if (m_ids.size() > before) {
                slot = Ref{fi, ei};
                res[ei].taskId = id;
                continue;
            }
            QString copy;
            // Three entries with id "a" become "a", "a~2" and "a~3"; a candidate that is already
            // taken is skipped.
            for (int n = 2;; ++n) {
                copy = id + QStringLiteral("~%1").arg(n);
                if (!m_ids.contains(copy))
                    break;
            }
            res[ei].taskId = copy;
            m_ids.insert(copy, Ref{fi, ei});
        }
    }

    // Projects by outline, else by a :PROJECT: property naming a project; areas.
    QList<Ref> linkedByProperty;
    for (int fi = 0; fi < m_files.size(); ++fi) {
        const FileSnapshot &f = *m_files.at(fi);
        QList<Resolved> &res = m_resolved[fi];
        for (int ei = 0; ei < f.entries.size(); ++ei) {
            const TaskEntry &e = f.entries.at(ei);
            Resolved &r = res[ei];
            if (e.parentEntry >= 0)
                r.parentId = res.at(e.parentEntry).taskId;
            if (e.projectEntry >= 0) {
                r.project = Ref{fi, e.projectEntry};
            } else if (!e.projectProperty.isEmpty()) {
                // The property is matched against resolved ids, so with duplicates it means the
                // first copy; an entry cannot be its own project.
                auto it = m_ids.constFind(e.projectProperty);
                if (it != m_ids.constEnd() && entry(*it).isProject && !(*it == Ref{fi, ei}))
                    r.project = *it;
            }
            // The area comes from the entry, then its file, then a project linked by property,
            // then the folder, then "reminders" for a mirror. The linked project may not have its
            // area yet, so those entries wait for the last pass.
            bool viaProject = false;
            if (!e.areaProperty.isEmpty())
                r.areaId = e.areaProperty;
            else if (!f.fileArea.isEmpty())
                r.areaId = f.fileArea;
            else if (r.project.isValid() && e.projectEntry < 0) {
                linkedByProperty << Ref{fi, ei};
                viaProject = true;
            }
            if (r.areaId.isEmpty() && !viaProject) {
                if (!f.folderArea.isEmpty())
                    r.areaId = f.folderArea;
                else if (f.isMirror)
                    r.areaId = QStringLiteral("reminders");
            }
            // Projects themselves are not listed as members, even when they belong to another
            // project.
            if (r.project.isValid() && !e.isProject)
                m_members[m_resolved.at(r.project.file).at(r.project.entry).taskId] << Ref{fi, ei};
        }
    }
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

std::optional<GtdModel::Ref> GtdModel::find(const QString &taskId) const
{
    auto it = m_ids.constFind(taskId);
    if (it == m_ids.constEnd())
        return std::nullopt;
    return *it;
}

QList<GtdModel::Ref> GtdModel::projectMembers(Ref project) const
{
    return m_members.value(resolved(project).taskId);
}

// Names the files outside the given paths that have an entry linked by property to a project in
// one of them, or whose link found no project, since a change may now supply it. Paths unknown to
// the model are ignored.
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
        const auto &entries = m_files.at(fi)->entries;
        for (int ei = 0; ei < entries.size(); ++ei) {
            if (entries.at(ei).projectProperty.isEmpty() || entries.at(ei).projectEntry >= 0)
                continue;
            const Ref project = m_resolved.at(fi).at(ei).project;
            if (!project.isValid() || changed.contains(project.file)) {
                out << m_files.at(fi)->path;
                break;
            }
        }
    }
    return out;
}

QString GtdModel::withoutCookies(const QString &title)
{
    // Matches progress cookies: "Paint [2/5]" and "Paint [40%]" both become "Paint", and the blank
    // forms "[/]" and "[%]" go too.
    static const QRegularExpression cookie(QStringLiteral(R"(\s*\[(?:\d*/\d*|\d*%)\])"));
    QString t = title;
    t.remove(cookie);
    return t.simplified();
}

QString GtdModel::projectTitle(Ref project) const
{
    return withoutCookies(entry(project).title);
}

QString GtdModel::areaName(const QString &areaId) const
{
    if (areaId.isEmpty())
        return {};
    if (areaId == QLatin1String("reminders"))
        return QStringLiteral("Reminders");
    if (const AreaConfig *a = m_settings.area(areaId))
        return a->name.isEmpty() ? a->id : a->name;
    return areaId;
}

// Builds while holding the mutex, so simultaneous requests for one name build once, while requests
// for other names wait. A stored name returns its first bytes, whatever build is passed later.
QByteArray GtdModel::cached(const QString &name, const std::function<QByteArray()> &build) const
{
    std::lock_guard lock(m_cacheMutex);
    auto it = m_cache.constFind(name);
    if (it != m_cache.constEnd())
        return *it;
    const QByteArray bytes = build();
    m_cache.insert(name, bytes);
    return bytes;
}
