/*
 * Flattens the projects into the rows the sidebar shows: a header for each area, followed by its
 * projects while the area is open. The rebuild variants all end in the one taking pointers, which
 * replaces the whole row list inside a model reset. Row numbers therefore hold only until the next
 * rebuild, and an id has to be looked up again after it.
 */
#include "projects/ProjectSidebarModel.h"

#include "kit/OrgInlineText.h"
#include "projects/ProjectListOrder.h"

void ProjectSidebarModel::rebuild(const QList<ProjectItem> &shown, const QList<AreaOption> &areas,
                                  const QSet<QString> &expanded)
{
    // Grouping keeps the order, so each group comes out by title.
    rebuildInTitleOrder(ProjectListOrder::sortedByTitle(shown), areas, expanded);
}

void ProjectSidebarModel::rebuildInTitleOrder(const QList<ProjectItem> &shownByTitle, const QList<AreaOption> &areas,
                                              const QSet<QString> &expanded)
{
    // The pointers refer into shownByTitle, which outlives the call below.
    QList<const ProjectItem *> shown;
    shown.reserve(shownByTitle.size());
    for (const ProjectItem &project : shownByTitle)
        shown.append(&project);
    rebuildInTitleOrder(shown, areas, expanded);
}

void ProjectSidebarModel::rebuildInTitleOrder(const QList<const ProjectItem *> &shownByTitle,
                                              const QList<AreaOption> &areas, const QSet<QString> &expanded)
{
    // Grouped by area as ProjectListOrder::grouped groups them, without
    // copying the projects into the groups.
    QHash<QString, QList<const ProjectItem *>> groups;
    for (const ProjectItem *project : shownByTitle)
        groups[ProjectListOrder::areaKey(*project)].append(project);
    // Views must hear of the reset before m_rows changes, so the grouping is done first.
    beginResetModel();
    m_rows.clear();
    // Room for the fullest case: 10 projects in 3 areas reserve 13 rows, fewer being used when a
    // group is closed.
    m_rows.reserve(shownByTitle.size() + groups.size());
    for (const QString &key : ProjectListOrder::sortedAreaKeys(groups.keys(), areas)) {
        const QList<const ProjectItem *> projects = groups.value(key);
        Row header;
        header.isHeader = true;
        header.areaKey = key;
        header.name = ProjectListOrder::areaDisplayName(key, areas);
        header.icon = ProjectListOrder::areaIcon(key, areas);
        // Taken from the group, so a closed area still shows its number.
        header.count = int(projects.size());
        header.expanded = expanded.contains(key);
        m_rows.append(header);
        if (!header.expanded)
            continue;
        for (const ProjectItem *project : projects) {
            // Filled in place to copy the project once; the reference is good only until the next
            // append.
            Row &row = m_rows.emplaceBack();
            row.areaKey = key;
            row.project = *project;
        }
    }
    endResetModel();
}

// A project in a closed group has no row and gives -1, just like an unknown id.
int ProjectSidebarModel::rowOfProject(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].isHeader && m_rows[i].project.id == id)
            return i;
    }
    return -1;
}

QStringList ProjectSidebarModel::areaKeys() const
{
    QStringList keys;
    for (const Row &row : m_rows) {
        if (row.isHeader)
            keys << row.areaKey;
    }
    return keys;
}

int ProjectSidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProjectSidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.isHeader ? row.name : row.project.title;
    // A project's row elides a long title: the tooltip has it whole.
    if (role == Qt::ToolTipRole && !row.isHeader)
        return OrgInlineText::titleToolTip(row.project.title);
    return {};
}

#include "moc_ProjectSidebarModel.cpp"
