/*
 * Shows one delegate by building a whole new content widget whenever something it displays
 * changes. Setters, task replies and row actions change the members and call scheduleRebuild,
 * which merges requests into one queued rebuild. Tasks are read in the background and applied on
 * the main thread, where a generation number drops outdated answers. Expanded projects, loaded
 * tasks and the error text live in this object and not in the rows, so they outlast a rebuild.
 */
#include "delegates/DelegateDetailExpandedView.h"

#include "base/L.h"
#include "data/InfoLog.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/ReplyShapes.h"
#include "delegates/DelegateCapacityIndicator.h"
#include "delegates/DelegateDetailSections.h"
#include "delegates/DelegateEditSheet.h"
#include "delegates/DelegateProjectRowInteractive.h"
#include "delegates/DelegateRules.h"
#include "delegates/DelegateStatTile.h"
#include "home/HomeStyle.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "kit/SchedulerPresenter.h"
#include "kit/ThemeManager.h"
#include "platform/Dispatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One opener shared by all instances. It is created on first use, so there is no start-up order to
// mind, and it stays empty until setTasksOpener fills it.
DelegateDetailExpandedView::TasksOpener &tasksOpenerSlot()
{
    static DelegateDetailExpandedView::TasksOpener opener;
    return opener;
}

} // namespace

DelegateDetailExpandedView::DelegateDetailExpandedView(const Delegate &delegate, const QList<AreaEntry> &areas,
                                                       const QList<ProjectEntry> &projects,
                                                       const QList<IMAPLinkedFolder> &imapFolders, SaveAction onSave,
                                                       std::function<void()> onRefresh, QWidget *parent)
    : QScrollArea(parent)
    , m_delegate(delegate)
    , m_areas(areas)
    , m_projects(projects)
    , m_imapFolders(imapFolders)
    , m_onSave(std::move(onSave))
    , m_onRefresh(std::move(onRefresh))
{
    setObjectName(QStringLiteral("delegateDetail"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A bar that is permanently there keeps the viewport width the same when a project is expanded
    // or collapsed, so texts do not wrap anew.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Colours are taken when the content is built: a new theme or font
    // scale builds it again.
    connect(&ThemeManager::shared(), &ThemeManager::currentThemeChanged, this, [this] { scheduleRebuild(); });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, [this] { scheduleRebuild(); });
    // Built directly, not queued: m_content has to exist once the constructor returns, because
    // shownTexts uses it without a null test.
    rebuild();
}

void DelegateDetailExpandedView::setTasksOpener(TasksOpener opener)
{
    tasksOpenerSlot() = std::move(opener);
}

void DelegateDetailExpandedView::setData(const Delegate &delegate, const QList<AreaEntry> &areas,
                                         const QList<ProjectEntry> &projects,
                                         const QList<IMAPLinkedFolder> &imapFolders)
{
    // Compared before the members are overwritten, as the old assignment can be worked out from
    // the old delegate and projects alone.
    const bool projectsChanged = DelegateRules::assignedProjects(delegate, projects)
                                 != DelegateRules::assignedProjects(m_delegate, m_projects);
    m_delegate = delegate;
    m_areas = areas;
    m_projects = projects;
    m_imapFolders = imapFolders;
    // A project that joins the list gets its tasks from the loaded ones.
    if (projectsChanged && m_loadedTasks) {
        // assignedProjects reads the members, so this loop has to come after they are set.
        for (const ProjectEntry &project : assignedProjects())
            loadProjectTasks(project.id);
    }
    scheduleRebuild();
}

void DelegateDetailExpandedView::setMailUnavailable(bool unavailable)
{
    // An unchanged value returns early, so a presenter may repeat the call without causing a
    // rebuild.
    if (m_mailUnavailable == unavailable)
        return;
    m_mailUnavailable = unavailable;
    scheduleRebuild();
}

void DelegateDetailExpandedView::setCountsKnown(bool projects, bool mail)
{
    if (m_projectsKnown == projects && m_mailKnown == mail)
        return;
    m_projectsKnown = projects;
    m_mailKnown = mail;
    scheduleRebuild();
}

QList<ProjectEntry> DelegateDetailExpandedView::assignedProjects() const
{
    return DelegateRules::assignedProjects(m_delegate, m_projects);
}

QList<IMAPLinkedFolder> DelegateDetailExpandedView::linkedFolders() const
{
    return DelegateRules::linkedFolders(m_delegate, m_imapFolders);
}

qint64 DelegateDetailExpandedView::totalUnreadEmails() const
{
    qint64 sum = 0;
    for (const IMAPLinkedFolder &folder : linkedFolders())
        sum += folder.mailbox.unreadCount;
    return sum;
}

QString DelegateDetailExpandedView::delegateInitials() const
{
    return DelegateRules::initials(m_delegate.name);
}

QString DelegateDetailExpandedView::errorText() const
{
    return m_error;
}

QStringList DelegateDetailExpandedView::shownTexts() const
{
    QStringList texts;
    // Icon labels hold a pixmap and no text, so they drop out. isVisibleTo asks whether a label
    // would show if the content did, so this works while the window is not on screen.
    for (const QLabel *label : m_content->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && label->isVisibleTo(m_content))
            texts.append(label->text());
    }
    return texts;
}

void DelegateDetailExpandedView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Qt also sends a show event when a minimised window comes back, so tasks are read again then
    // too.
    loadAllTasks();
    if (m_onRefresh)
        m_onRefresh();
}

void DelegateDetailExpandedView::loadAllTasks()
{
    // Each call makes the earlier ones outdated. If calls 1 and 2 overlap, the reply to call 1
    // finds the member at 2 and is dropped, whichever reply comes first.
    const int generation = ++m_tasksGeneration;
    // The view may be destroyed while the query runs. The background part leaves its members
    // alone, and self is tested on the main thread before use.
    QPointer<DelegateDetailExpandedView> self(this);
    runInBackground([self, generation] {
        const auto data = HalvornClient::query(HalvornRequest::tasks());
        // A failed query or a reply of another shape changes nothing: tasks from an earlier load
        // stay shown, and m_loadedTasks keeps its value.
        if (!data || !ReplyShapes::isListOfObjects(*data))
            return;
        QList<GTDTaskModel> tasks;
        for (const QJsonValue &task : data->toArray())
            tasks.append(GTDTaskModel::fromJson(task.toObject()));
        runOnMain(self, [self, generation, tasks] {
            if (!self || generation != self->m_tasksGeneration)
                return;
            // Set before the loop, because loadProjectTasks filters m_allTasks.
            self->m_allTasks = tasks;
            self->m_loadedTasks = true;
            for (const ProjectEntry &project : self->assignedProjects())
                self->loadProjectTasks(project.id);
            // Matters for a delegate without projects, where the loop has queued nothing.
            // Otherwise it merges with the rebuild already queued.
            self->scheduleRebuild();
        });
    });
}

// Replaces the project's cached list with a fresh pick from m_allTasks. Before the first load that
// is empty, so the project gets an empty list until loadAllTasks fills it in.
void DelegateDetailExpandedView::loadProjectTasks(const QString &projectId)
{
    // The filter and sort are cheap: a list of tasks in memory.
    m_projectTasks.insert(projectId, DelegateRules::firstTasks(m_allTasks, projectId));
    scheduleRebuild();
}

void DelegateDetailExpandedView::toggleProject(const QString &projectId)
{
    if (m_expandedProjects.contains(projectId)) {
        m_expandedProjects.remove(projectId);
    } else {
        m_expandedProjects.insert(projectId);
        // Picked again on expanding. Collapsing leaves the cached list in place.
        loadProjectTasks(projectId);
    }
    scheduleRebuild();
}

void DelegateDetailExpandedView::handleProjectAction(ProjectAction action, const QString &projectId)
{
    switch (action) {
    case ProjectAction::openInEditor:
        for (const ProjectEntry &project : m_projects) {
            // A project without a file is passed over, so it ends at the log line below just like
            // an unknown id.
            if (project.id == projectId && !project.file.isEmpty()) {
                GTDOps::shared().openInEditor(project.file, project.line);
                return;
            }
        }
        InfoLog::log(QStringLiteral("[DelegateDetail] No file known for project %1").arg(projectId));
        return;
    case ProjectAction::viewAllTasks:
        if (tasksOpenerSlot()) {
            for (const ProjectEntry &project : m_projects) {
                if (project.id == projectId) {
                    tasksOpenerSlot()(project);
                    return;
                }
            }
        }
        return;
    case ProjectAction::remove: {
        // The change is made on a copy. m_delegate stays as it is, and the row stays listed, until
        // setData brings a new value.
        const Delegate changed = DelegateRules::withoutProject(m_delegate, projectId);
        QPointer<DelegateDetailExpandedView> self(this);
        m_error.clear();
        if (m_onSave)
            m_onSave(changed, [self](const HalvornOutcome &outcome) {
                // The outcome may arrive after the view is gone, hence the test of self. Success
                // needs no step here.
                if (self && !outcome.success)
                    self->showError(L::Delegates::saveFailed(outcome.error.value_or(L::text(QStringLiteral("common.unknownError")))));
            });
        return;
    }
    }
}

void DelegateDetailExpandedView::handleTaskAction(const GTDTaskModel &task, TaskAction action)
{
    QPointer<DelegateDetailExpandedView> self(this);
    switch (action) {
    case TaskAction::markDone: {
        // Copied because task is a reference whose owner may be replaced by a rebuild before the
        // background call runs. Completing uses id, while the editor and the scheduler below take
        // taskId.
        const QString id = task.id;
        m_error.clear();
        runInBackground([self, id] {
            const HalvornOutcome outcome = HalvornClient::completeTask(id);
            runOnMain(self, [self, outcome] {
                if (!self)
                    return;
                if (outcome.success) {
                    // The list is read again instead of edited in place, so the project's first
                    // tasks are picked anew from current data.
                    self->loadAllTasks();
                    return;
                }
                if (outcome.unanswered) { // the change may still be made
                    self->showError(L::ContextMenu::writeUnansweredMessage());
                    return;
                }
                const QString reason = outcome.error.value_or(L::text(QStringLiteral("common.unknownError")));
                InfoLog::log(QStringLiteral("[DelegateDetail] Failed to mark task done: %1").arg(reason));
                self->showError(L::Delegates::completeFailed(reason));
            });
        });
        return;
    }
    case TaskAction::openInEditor:
        UniversalTaskEditSheet::openFor(task.taskId, this, [self] {
            if (self)
                self->loadAllTasks();
        });
        return;
    case TaskAction::reschedule: {
        SchedulerPresenter::Target target{task.taskId, task.title, task.state, false, task.scheduled, task.deadline};
        const auto open = SchedulerPresenter::actionFor(target, this, [self] {
            if (self)
                self->loadAllTasks();
        });
        // actionFor may hand back an empty function, and calling one of those would throw.
        if (open)
            open();
        return;
    }
    }
}

DelegateEditSheet *DelegateDetailExpandedView::openEditSheet()
{
    // The sheet receives the same m_onSave that removing a project uses, so both kinds of change
    // take one path.
    auto *sheet = new DelegateEditSheet(m_delegate, m_areas, m_projects, m_imapFolders, m_onSave, this);
    // The sheet is destroyed after it closes, so a caller must not keep the returned pointer
    // beyond that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void DelegateDetailExpandedView::showError(const QString &message)
{
    m_error = message;
    scheduleRebuild();
}

void DelegateDetailExpandedView::scheduleRebuild()
{
    // Rows ask for changes from inside their own event handlers: the rebuild
    // that replaces them waits until those handlers are done.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before rebuilding, so that a request made during the rebuild queues another one
        // instead of being lost. Five projects loaded in a row ask many times but cause one
        // rebuild.
        m_rebuildQueued = false;
        rebuild();
    }, Qt::QueuedConnection);
}

void DelegateDetailExpandedView::rebuild()
{
    // Read while the old content is still in place, and put back at the end so the page does not
    // jump to the top.
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("delegateDetailContent"));
    content->setAutoFillBackground(false);
    // Set before any section is built: the builders use view->m_content as the parent of their
    // widgets.
    m_content = content;
    // These lists point into the old content. They are emptied first because the builders append
    // the new tiles and rows.
    m_tiles.clear();
    m_projectRows.clear();
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(24);

    if (!m_error.isEmpty()) {
        auto *error = DelegateDetailSections::textLabel(m_error, HomeStyle::font(12), NamedColor::red(), content);
        error->setObjectName(QStringLiteral("delegateDetailError"));
        error->setWordWrap(true);
        m_layout->addWidget(error);
    }
    m_layout->addWidget(DelegateDetailSections::buildHeader(this));
    m_layout->addWidget(DelegateDetailSections::buildCounters(this));
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    m_layout->addWidget(divider);

    const QList<ProjectEntry> assigned = assignedProjects();
    if (!assigned.isEmpty())
        m_layout->addWidget(DelegateDetailSections::buildProjects(this, assigned));
    const QList<IMAPLinkedFolder> folders = linkedFolders();
    const qint64 unread = totalUnreadEmails();
    if (!folders.isEmpty())
        m_layout->addWidget(DelegateDetailSections::buildFolders(this, folders, unread));
    // buildArea dereferences the area id without a test, so this condition has to stay. The same
    // holds for the notes below.
    if (DelegateRules::areaOf(m_delegate))
        m_layout->addWidget(DelegateDetailSections::buildArea(this));
    if (m_delegate.notes && !m_delegate.notes->isEmpty())
        m_layout->addWidget(DelegateDetailSections::buildNotes(this));
    m_capacity = new DelegateCapacityIndicator(assigned.size(), unread, content);
    m_layout->addWidget(m_capacity);
    m_layout->addStretch(1);

    // Taken out first because setWidget deletes the widget it replaces at once. deleteLater leaves
    // the old rows alive until control is back in the event loop.
    QWidget *old = takeWidget();
    setWidget(content);
    if (old)
        old->deleteLater();
    // setValue limits the position to the current range, so shorter content cannot be scrolled
    // past its end.
    if (verticalScrollBar())
        verticalScrollBar()->setValue(scroll);
}

#include "moc_DelegateDetailExpandedView.cpp"
