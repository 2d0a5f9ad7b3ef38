/*
 * Flattens the store's inbox counts and sections into one list of rows for a view. Store signals
 * go to scheduleRebuild(), which queues one rebuild() that replaces the rows as a model reset;
 * selection changes leave the rows alone and only emit dataChanged. A task row carries its section
 * and its index there, the same pair SelectionState works with, so isSelected() and rowOfTask()
 * can translate between list lines and selection.
 */
#include "kit/sections/SectionsPanelModel.h"

#include "base/L.h"
#include "data/sections/GTDStore.h"
#include "kit/sections/SelectionState.h"
#include "kit/sections/TaskRowText.h"

#include <QTimer>

SectionsPanelModel::SectionsPanelModel(GTDStore *store, SelectionState *selection, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_selection(selection)
{
    if (store) {
        // The braced list deduces a single pointer type, so a signal added here must have the same
        // signature as the others.
        for (auto signal : {&GTDStore::metricsChanged, &GTDStore::mailStatsChanged, &GTDStore::reminderStatsChanged,
                            &GTDStore::nextTasksChanged, &GTDStore::waitingTasksChanged, &GTDStore::overdueTasksChanged,
                            &GTDStore::projectTasksChanged, &GTDStore::somedayTasksChanged,
                            &GTDStore::inboxTasksChanged, &GTDStore::sectionOrderChanged,
                            &GTDStore::expandedSectionsChanged})
            connect(store, signal, this, &SectionsPanelModel::scheduleRebuild);
    }
    if (selection) {
        connect(selection, &SelectionState::changed, this, [this] {
            // An empty list has no last row to name. Otherwise the whole range is reported,
            // because the signal does not tell which row lost the selection.
            if (!m_rows.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
        });
    }
    // Called directly and not queued, so the rows are there as soon as the constructor returns.
    rebuild();
}

QList<SectionsPanelRow> SectionsPanelModel::buildRows(const GTDStore &store)
{
    QList<SectionsPanelRow> rows;
    const qint64 inboxZero = store.inboxZeroCount();
    // The whole block hangs on the total: at 0 neither the header nor a source row is built.
    if (inboxZero >= 1) {
        SectionsPanelRow header;
        header.kind = SectionsPanelRow::Kind::inboxZeroHeader;
        header.count = inboxZero;
        rows << header;
        auto source = [&rows](SectionsPanelRow::Source kind, const QString &label, qint64 count) {
            SectionsPanelRow r;
            r.kind = SectionsPanelRow::Kind::inboxSource;
            r.source = kind;
            r.label = label;
            r.count = count;
            rows << r;
        };
        if (store.metrics().inbox >= 1)
            source(SectionsPanelRow::Source::gtdInbox, L::text(QStringLiteral("nav.inbox")), store.metrics().inbox);
        if (store.reminderStats().incomplete >= 1)
            source(SectionsPanelRow::Source::reminders, L::text(QStringLiteral("inboxSources.reminders")), store.reminderStats().incomplete);
        // Unlike the two sources above, accounts are not filtered by count, so one with 0 unread
        // still gets its row while the block is shown.
        for (const MailAccount &account : store.mailStats().accounts)
            source(SectionsPanelRow::Source::mail, account.name, account.inboxUnread);
    }
    const QSet<SectionType> expanded = store.expandedSections();
    for (SectionType section : store.sectionOrder()) {
        const QList<GTDTask> tasks = store.tasks(section);
        // An empty section gets no header either, even when it is expanded.
        if (tasks.isEmpty())
            continue;
        SectionsPanelRow header;
        header.kind = SectionsPanelRow::Kind::sectionHeader;
        header.section = section;
        header.count = tasks.size();
        header.expanded = expanded.contains(section);
        rows << header;
        // The header keeps the full count while folded: a section with 3 tasks gives 4 rows
        // expanded, and one row with the count 3 folded.
        if (!header.expanded)
            continue;
        for (int i = 0; i < tasks.size(); ++i) {
            SectionsPanelRow r;
            r.kind = SectionsPanelRow::Kind::task;
            r.section = section;
            // The position within the section, not the line in the list; SectionNavigation selects
            // by the same number.
            r.index = i;
            r.task = tasks.at(i);
            r.showDeadline = section == SectionType::overdue;
            rows << r;
        }
    }
    return rows;
}

void SectionsPanelModel::scheduleRebuild()
{
    // One store refresh can emit several signals; the first queues the rebuild and the rest find
    // the flag set. Five signals in one turn thus cost one reset.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // With this as the context object, the call is dropped if the model is destroyed before the
    // timer fires.
    QTimer::singleShot(0, this, &SectionsPanelModel::rebuild);
}

void SectionsPanelModel::rebuild()
{
    // Cleared before the reset, so a change published while views react to it queues another
    // rebuild.
    m_rebuildQueued = false;
    beginResetModel();
    // m_store is a QPointer and turns null when the store is destroyed; the list is then empty.
    // The swap ends the life of references handed out by row().
    m_rows = m_store ? buildRows(*m_store) : QList<SectionsPanelRow>{};
    endResetModel();
}

int SectionsPanelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The index must be in range; data() checks it before calling. Without a SelectionState no row is
// selected.
bool SectionsPanelModel::isSelected(int i) const
{
    const SectionsPanelRow &r = m_rows.at(i);
    return r.kind == SectionsPanelRow::Kind::task && m_selection && m_selection->isSelected(r.section, r.index);
}

// A task in a folded section has no row, so it gives -1 although the store still holds it.
int SectionsPanelModel::rowOfTask(SectionType section, int index) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == SectionsPanelRow::Kind::task && m_rows[i].section == section && m_rows[i].index == index)
            return i;
    return -1;
}

// Finds folded sections too, since their headers stay; -1 means the section has no tasks or is not
// in the store's order.
int SectionsPanelModel::rowOfSection(SectionType section) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == SectionsPanelRow::Kind::sectionHeader && m_rows[i].section == section)
            return i;
    return -1;
}

QVariant SectionsPanelModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SectionsPanelRow &r = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return int(r.kind);
    case SelectedRole:
        return isSelected(index.row());
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (r.kind) {
        case SectionsPanelRow::Kind::inboxZeroHeader:
            return QStringLiteral("%1 (%2)").arg(L::Home::inboxZero()).arg(r.count);
        case SectionsPanelRow::Kind::inboxSource:
            return QStringLiteral("%1 (%2)").arg(r.label).arg(r.count);
        case SectionsPanelRow::Kind::sectionHeader:
            // Gives the section's raw name, whereas the delegate paints a heading in the interface
            // language from row().
            return QStringLiteral("%1 (%2)").arg(SectionTypes::rawValue(r.section)).arg(r.count);
        case SectionsPanelRow::Kind::task:
            return r.task.title;
        }
        return {};
    case Qt::ToolTipRole:
        if (r.kind == SectionsPanelRow::Kind::task)
            return QStringLiteral("Double-click to edit in Tasks window");
        return {};
    default:
        return {};
    }
}

#include "moc_SectionsPanelModel.cpp"
