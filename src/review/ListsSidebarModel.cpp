/*
 * Flattens the sidebar's groups of lists into one column of rows, in which an empty optional
 * stands for the rule between two groups. The rows are fixed at construction; afterwards only the
 * count function and the selected list change, each announced through dataChanged. Counts are not
 * stored here: data() calls the function on each read.
 */
#include "review/ListsSidebarModel.h"

#include "base/L.h"

ListsSidebarModel::ListsSidebarModel(QObject *parent)
    : QAbstractListModel(parent)
{
    const auto groups = GTDLists::sidebarGroups();
    for (int g = 0; g < groups.size(); ++g) {
        // The rule goes before each group but the first, so none stands at either end: groups of 2
        // and 3 lists give 6 rows, with the rule at row 2.
        if (g > 0)
            m_rows.append(std::nullopt);
        for (GTDListType type : groups.at(g))
            m_rows.append(type);
    }
}

int ListsSidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

std::optional<GTDListType> ListsSidebarModel::listAt(int row) const
{
    // The bounds check also covers the -1 that an invalid index reports as its row.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : std::nullopt;
}

int ListsSidebarModel::rowOf(GTDListType type) const
{
    // Gives -1 when no row holds the list.
    return int(m_rows.indexOf(std::optional<GTDListType>(type)));
}

Qt::ItemFlags ListsSidebarModel::flags(const QModelIndex &index) const
{
    if (!listAt(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant ListsSidebarModel::data(const QModelIndex &index, int role) const
{
    const auto type = listAt(index.row());
    // Answered before the rows without a list are turned away, since those are the ones that must
    // say true here.
    if (role == SeparatorRole)
        return !type.has_value();
    if (!type)
        return {};
    // Until setCounts() has run the function is empty, and calling it would throw.
    const ListsViewModel::Figure count = m_count ? m_count(*type) : ListsViewModel::Figure{};
    switch (role) {
    case Qt::DisplayRole: return GTDLists::title(*type);
    case Qt::AccessibleTextRole:
        if (count.value)
            return GTDLists::title(*type) + QStringLiteral(", ") + QString::number(*count.value);
        return count.failed ? GTDLists::title(*type) + QStringLiteral(", ") + L::Lists::countNotLoaded()
                            : GTDLists::title(*type);
    case Qt::ToolTipRole:
        return count.failed ? GTDLists::subtitle(*type) + u'\n' + L::Lists::countNotLoaded() : GTDLists::subtitle(*type);
    // A known 0 is a valid value, distinct from the invalid one for an unknown count.
    case CountRole: return count.value ? QVariant(*count.value) : QVariant();
    case CountFailedRole: return count.failed;
    case SelectedRole: return m_selected == type;
    case HighlightRole: return GTDLists::highlightsWhenPositive(*type) && count.value.value_or(0) > 0;
    default: return {};
    }
}

void ListsSidebarModel::setCounts(std::function<ListsViewModel::Figure(GTDListType)> count)
{
    m_count = std::move(count);
    // Without a list of roles every role counts as changed, as a count feeds the tip, the
    // accessible text and the highlight too.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void ListsSidebarModel::setSelected(std::optional<GTDListType> type)
{
    m_selected = type;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
}

#include "moc_ListsSidebarModel.cpp"
