/*
 * Shows the projects as a searchable list grouped by area, with buttons to refresh, create and
 * expand. Search text, reminder lists, expanded areas and view model changes all lead to
 * rebuild(), which filters through the view model's search index and gives the model the projects
 * in title order. Choosing, editing, creating and refreshing leave as signals. The expanded areas
 * are written to the settings on each change, and the last search is kept so that a longer query
 * can start from its result.
 */
#include "projects/ProjectSidebar.h"

#include "base/L.h"
#include "clarify/ProjectContextMenu.h"
#include "clarify/UniversalScheduler.h"
#include "kit/SymbolIcon.h"
#include "kit/WorkspacePicker.h"
#include "platform/Defaults.h"
#include "projects/ProjectSearchIndex.h"
#include "projects/ProjectSidebarDelegate.h"
#include "projects/ProjectSidebarModel.h"
#include "projects/ProjectsViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *sidebarButton(const char *name, const QString &symbol, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(SymbolIcon::icon(symbol));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}
} // namespace

ProjectSidebar::ProjectSidebar(ProjectsViewModel *viewModel, bool onlyStuck, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(new ProjectSidebarModel(this))
{
    setObjectName(QStringLiteral("projectSidebar"));
    m_filter.onlyStuck = onlyStuck;
    // Without a stored list the set stays empty and all areas start collapsed.
    if (const auto stored = Defaults::standard().stringList(QLatin1String(expandedKey)))
        m_expanded = QSet<QString>(stored->begin(), stored->end());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *workspaceRow = new QHBoxLayout;
    workspaceRow->setContentsMargins(12, 8, 12, 0);
    m_workspaces = new WorkspacePicker(this);
    workspaceRow->addWidget(m_workspaces);
    workspaceRow->addStretch(1);
    layout->addLayout(workspaceRow);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("projectSearch"));
    m_search->setPlaceholderText(L::text(QStringLiteral("projects.searchProjects")));
    m_search->setAccessibleName(L::text(QStringLiteral("projects.searchProjects")));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(SymbolIcon::icon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 8);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("projectCount"));
    m_count->setWordWrap(true); // room for the notice of a failed load
    bar->addWidget(m_count, 1);
    m_refresh = sidebarButton("refreshProjects", QStringLiteral("arrow.clockwise"), L::text(QStringLiteral("common.refresh")), this);
    m_create = sidebarButton("newProject", QStringLiteral("plus"), L::text(QStringLiteral("projects.createProject")), this);
    m_expandAll = new QToolButton(this);
    m_expandAll->setObjectName(QStringLiteral("expandAllAreas"));
    m_expandAll->setAutoRaise(true);
    // A glyph like its neighbours: its text, longer in some languages than
    // the sidebar is wide, is in its tooltip.
    m_expandAll->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addWidget(m_refresh);
    bar->addWidget(m_create);
    bar->addWidget(m_expandAll);
    layout->addLayout(bar);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("projectSidebarList"));
    m_list->setAccessibleName(L::text(QStringLiteral("nav.projects")));
    m_list->setModel(m_model);
    // The delegate gets a function rather than the id, so it can read the current selection
    // whenever it needs it; setSelectedId() then has only to ask for a repaint.
    m_list->setItemDelegate(new ProjectSidebarDelegate(m_model, [this] { return m_selectedId; }, m_list));
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(false);
    // Thousands of rows lay out in batches, so a keystroke does not wait
    // for the rows out of sight.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    // Rows are as wide as the list: they are laid out again when the list
    // narrows, where rows left at the old width would scroll sideways.
    m_list->setResizeMode(QListView::Adjust);
    // The chosen project is tracked in m_selectedId, not in Qt's selection, so that rebuilding the
    // rows does not lose it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list, 1);

    setMinimumWidth(220);
    setMaximumWidth(350);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.searchText = text;
        rebuild();
    });
    connect(m_refresh, &QToolButton::clicked, this, &ProjectSidebar::refreshRequested);
    connect(m_create, &QToolButton::clicked, this, &ProjectSidebar::createRequested);
    connect(m_expandAll, &QToolButton::clicked, this, &ProjectSidebar::toggleAllAreas);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { onClicked(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { onClicked(index.row()); });
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The position is in the viewport's coordinates, which indexAt() expects; this is also why
        // the global position is mapped from the viewport and not from the list. A click below the
        // last row opens no menu.
        const QModelIndex index = m_list->indexAt(pos);
        if (index.isValid())
            showMenu(index.row(), m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_viewModel, &ProjectsViewModel::changed, this, &ProjectSidebar::rebuild);
    // The view model may already hold projects and need not signal again, so the list is filled
    // once here.
    rebuild();
}

// Runs a full pass over the projects and leaves m_lastSearch alone, so it can be called at any
// time without affecting the next keystroke.
QList<ProjectItem> ProjectSidebar::filteredProjects() const
{
    const QList<ProjectItem> &projects = m_viewModel->projects();
    QList<ProjectItem> shown;
    for (const qsizetype i : m_viewModel->searchIndex().matching(projects, m_filter))
        shown.append(projects.at(i));
    return shown;
}

// Finds the positions that pass the filter and remembers them. After "pro", typing "proj" looks
// only at the projects kept for "pro"; going back to "pr" does not extend the last query, so the
// whole list is searched again.
QList<qsizetype> ProjectSidebar::shownIndexes()
{
    const ProjectSearchIndex &index = m_viewModel->searchIndex();
    const QList<ProjectItem> &projects = m_viewModel->projects();
    // Folded before comparing, so a change of letter case alone still counts as extending the last
    // query.
    const QString folded = ProjectSearchIndex::fold(m_filter.searchText);
    // The rest of the filter without the text. If it changed, projects dropped last time might
    // pass now, so the last result cannot be used.
    ProjectListOrder::Filter others = m_filter;
    others.searchText.clear();
    const LastSearch &last = m_lastSearch;
    // The load number has to match as well, because the remembered positions mean something only
    // in the list of that load.
    const bool narrows = last.load == m_viewModel->loads() && last.filter == others
                         && !last.folded.isEmpty() && folded.startsWith(last.folded);
    // The last result is read through a reference to m_lastSearch, so the search must finish
    // before the next line overwrites it.
    QList<qsizetype> matched = index.matching(projects, m_filter, narrows ? &last.matched : nullptr);
    m_lastSearch = {m_viewModel->loads(), others, folded, matched};
    return matched;
}

// Brings the count, rows and expand button in line with the current state. It is the one place
// where the rows are filled, so whatever changes the filter or the expanded areas has to call it.
void ProjectSidebar::rebuild()
{
    const QList<qsizetype> shown = shownIndexes();
    // No count before the projects have been loaded: "0 projects" would say
    // there are none. A load that failed says so.
    m_count->setText(m_viewModel->loadFailed() ? L::text(QStringLiteral("projects.loadFailed"))
                     : m_viewModel->hasLoaded() ? L::Projects::projectCount(shown.size())
                                                : QString());
    // The shown projects in title order, from the order made with the load.
    const QList<ProjectItem> &projects = m_viewModel->projects();
    const ProjectSearchIndex &index = m_viewModel->searchIndex();
    // The title order holds positions in the indexed list, so it is used only if the sizes agree;
    // otherwise the shown projects are copied and sorted here.
    if (index.size() == projects.size()) {
        // Marking the shown positions lets one walk over the title order pick them out already
        // sorted. With title order 2, 0, 1 and positions 0 and 2 shown, the rows become 2, 0.
        std::vector<bool> isShown(size_t(projects.size()), false);
        for (const qsizetype i : shown)
            isShown[size_t(i)] = true;
        // These point into the view model's own list, which must not change until the model has
        // been rebuilt.
        QList<const ProjectItem *> byTitle;
        byTitle.reserve(shown.size());
        for (const qsizetype i : index.titleOrder())
            if (isShown[size_t(i)])
                byTitle.append(&projects.at(i));
        m_model->rebuildInTitleOrder(byTitle, m_viewModel->areas(), m_expanded);
    } else {
        QList<ProjectItem> byTitle;
        for (const qsizetype i : shown)
            byTitle.append(projects.at(i));
        m_model->rebuildInTitleOrder(ProjectListOrder::sortedByTitle(byTitle), m_viewModel->areas(), m_expanded);
    }
    updateExpandButton();
}

void ProjectSidebar::setSelectedId(const QString &id)
{
    m_selectedId = id;
    m_list->viewport()->update();
}

// Narrows which mirrored reminder lists appear. The changed filter no longer equals the one
// remembered, so the next search covers the whole list.
void ProjectSidebar::setEnabledReminderLists(const QSet<QString> &lists)
{
    m_filter.enabledReminderLists = lists;
    rebuild();
}

void ProjectSidebar::toggleArea(const QString &key)
{
    if (m_expanded.contains(key))
        m_expanded.remove(key);
    else
        m_expanded.insert(key);
    saveExpanded();
    rebuild();
}

// One expanded area is enough to make this collapse everything. With one of five open, the first
// click closes it and the second opens all five. Clearing also forgets expanded areas that the
// current search hides.
void ProjectSidebar::toggleAllAreas()
{
    if (!m_expanded.isEmpty()) {
        m_expanded.clear();
    } else {
        const QStringList keys = m_model->areaKeys();
        m_expanded = QSet<QString>(keys.begin(), keys.end());
    }
    saveExpanded();
    rebuild();
}

void ProjectSidebar::saveExpanded() const
{
    // A set has no fixed order; sorting makes the same areas always store the same list.
    QStringList keys(m_expanded.begin(), m_expanded.end());
    keys.sort();
    Defaults::standard().setValue(QLatin1String(expandedKey), keys);
}

void ProjectSidebar::updateExpandButton()
{
    // The same test as in toggleAllAreas(), so the label and icon tell what the next click will
    // do. Keep the two in step.
    const bool collapse = !m_expanded.isEmpty();
    const QString text = L::text(collapse ? QStringLiteral("tasks.collapseAllGroups") : QStringLiteral("tasks.expandAllGroups"));
    m_expandAll->setText(text);
    m_expandAll->setAccessibleName(text);
    m_expandAll->setToolTip(text);
    m_expandAll->setIcon(SymbolIcon::icon(collapse ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down")));
}

// A header row opens or closes its area; a project row is reported to the outside, and the
// highlight waits for setSelectedId().
void ProjectSidebar::onClicked(int row)
{
    // An invalid index arrives as row -1.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const auto &r = m_model->row(row);
    if (r.isHeader) {
        // This rebuilds the model, after which r may no longer be valid, so nothing reads it
        // afterwards.
        toggleArea(r.areaKey);
        return;
    }
    Q_EMIT projectChosen(r.project);
}

// The row is not checked here: callers must pass one from a valid index. Headers have no menu.
void ProjectSidebar::showMenu(int row, const QPoint &globalPos)
{
    const auto &r = m_model->row(row);
    if (r.isHeader)
        return;
    // A copy, because the callbacks below run after this method has returned, when the rows may
    // have been rebuilt. Each callback captures its own copy in turn.
    const ProjectItem project = r.project;
    ProjectMenuData data;
    data.id = project.taskId;
    data.title = project.title;
    data.areaId = project.areaId;
    // Left unset for a project without a file, so that the menu data does not carry an empty name.
    if (!project.file.isEmpty())
        data.file = project.file;
    data.line = project.line;
    data.isFocus = project.isFocus;
    data.scheduled = project.scheduled;
    data.deadline = project.deadline;
    ProjectContextMenu::Callbacks callbacks;
    callbacks.onEdit = [this, project] { Q_EMIT editRequested(project); };
    // The scheduler starts from the dates the project had when the menu was opened.
    callbacks.onShowScheduler = [this, project] {
        SchedulerState::Input input;
        input.objectId = project.taskId;
        input.objectTitle = project.title;
        input.objectType = SchedulableType::project;
        input.objectState = QStringLiteral("PROJECT");
        input.currentDefer = project.scheduled;
        input.currentDue = project.deadline;
        UniversalScheduler::present(input, this, [this] { Q_EMIT refreshRequested(); });
    };
    // Nothing is changed in the sidebar itself: new rows appear once the view model signals a
    // change.
    callbacks.onRefresh = [this] { Q_EMIT refreshRequested(); };
    // popup() returns at once instead of waiting for a choice, so the callbacks must not refer to
    // local variables of this method.
    ProjectContextMenu::build(data, callbacks, this)->popup(globalPos);
}

#include "moc_ProjectSidebar.cpp"
