/*
 * setContent turns the filtered references into one flat list of header and reference rows, and
 * data answers from those rows by position. The rows hold copies, so a changed reference shows
 * only after the next setContent. The areas and projects are stored apart from the rows, so
 * setLookups can replace them without rebuilding the list.
 */
#include "references/ReferenceListModel.h"

#include "base/L.h"
#include "references/ReferenceFilter.h"

ReferenceListModel::ReferenceListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// With two inbox references expanded, none filed and three archived collapsed, the rows are
// header, reference, reference, header. The last header still counts 3.
void ReferenceListModel::setContent(const QList<GTDReferenceModel> &filtered,
                                    const std::function<bool(GTDReferenceStatus)> &expanded, bool alwaysExpanded)
{
    // The reset has to enclose every change to m_rows, because views hold indexes into the old
    // rows until they are told.
    beginResetModel();
    m_rows.clear();
    m_alwaysExpanded = alwaysExpanded;
    for (const GTDReferenceStatus section :
         {GTDReferenceStatus::inbox, GTDReferenceStatus::filed, GTDReferenceStatus::archived}) {
        const QList<GTDReferenceModel> members = ReferenceFilter::withStatus(filtered, section);
        if (members.isEmpty())
            continue;
        Row header;
        header.kind = HeaderRow;
        header.section = section;
        header.count = int(members.size());
        // When alwaysExpanded is set the callback is not called; otherwise it must hold a
        // function, and it is asked once per non-empty section.
        header.expanded = alwaysExpanded || expanded(section);
        m_rows.append(header);
        if (!header.expanded)
            continue;
        for (const GTDReferenceModel &reference : members) {
            Row row;
            row.kind = ReferenceRow;
            row.section = section;
            row.reference = reference;
            m_rows.append(row);
        }
    }
    endResetModel();
}

void ReferenceListModel::setLookups(const QList<GTDAreaModel> &areas, const QList<GTDProjectModel> &projects)
{
    m_areas = areas;
    m_projects = projects;
    // No roles are named, which tells views that any of them may have changed, so all rows are
    // repainted. An empty list has no last row to point at, hence the check.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

QString ReferenceListModel::sectionTitle(GTDReferenceStatus section)
{
    switch (section) {
    case GTDReferenceStatus::inbox: return L::References::sectionInbox();
    case GTDReferenceStatus::filed: return L::References::sectionFiled();
    case GTDReferenceStatus::archived: return L::References::sectionArchived();
    }
    // Reached only for a value outside the enum.
    return {};
}

QString ReferenceListModel::sectionSymbol(GTDReferenceStatus section)
{
    switch (section) {
    case GTDReferenceStatus::inbox: return QStringLiteral("tray.full.fill");
    case GTDReferenceStatus::filed: return QStringLiteral("folder.fill");
    case GTDReferenceStatus::archived: return QStringLiteral("archivebox.fill");
    }
    return {};
}

int ReferenceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report 0 rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReferenceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return int(row.kind);
    case SectionRole: return int(row.section);
    case CountRole: return row.count;
    // Meaningful for headers only: a reference row keeps the defaults, a count of 0 and expanded
    // true.
    case ExpandedRole: return row.expanded;
    case ReferenceIdRole: return row.kind == ReferenceRow ? row.reference.id : QString();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A header reads like "Inbox (2)", for the screen reader as well.
        if (row.kind == HeaderRow)
            return sectionTitle(row.section) + QStringLiteral(" (") + QString::number(row.count) + QLatin1Char(')');
        return row.reference.title;
    case Qt::ToolTipRole:
        // Only a reference marked broken has a tooltip. A missing or empty reason falls back to
        // the general text.
        if (row.kind == ReferenceRow && row.reference.isBroken)
            return row.reference.brokenReason && !row.reference.brokenReason->isEmpty()
                       ? *row.reference.brokenReason
                       : L::References::mayBeBroken();
        return {};
    default: return {};
    }
}

#include "moc_ReferenceListModel.cpp"
