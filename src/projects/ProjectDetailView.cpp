/*
 * Shows one project as a scrolling page: a header with actions, the outcome if there is one, and
 * five tabs over a stack of pages. loadTasks() fetches rows in the background, keeps those of this
 * project, and on the main thread stores them in m_tasks and passes them to the board, states and
 * timeline tabs. Changes to the project are asked for through signals, while the tab order is
 * stored here. Four load flags decide whether a load starts, waits or is repeated. Background work
 * holds a QPointer, since the view may be gone before an answer arrives.
 */
#include "projects/ProjectDetailView.h"

#include "base/AppNotifications.h"
#include "base/DateText.h"
#include "base/L.h"
#include "capture/CaptureContext.h"
#include "capture/ModularCaptureSheet.h"
#include "clarify/CreateCalendarEventSheet.h"
#include "data/CachedHalvornClient.h"
#include "home/AppState.h"
#include "data/GTDOps.h"
#include "kit/AreaLabel.h"
#include "kit/ElidedLabel.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "kit/NavigationKeyHandler.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "projects/ProjectDateTimeline.h"
#include "projects/ProjectDetailsTab.h"
#include "projects/ProjectKanbanTab.h"
#include "projects/ProjectPanelLabel.h"
#include "projects/ProjectReferencesSection.h"
#include "home/FlowLayout.h"
#include "projects/ProjectStatesTab.h"
#include "projects/ProjectTabButton.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {
QToolButton *headerButton(const char *name, const QString &symbol, const QColor &color, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, color, 16, parent->devicePixelRatioF())));
    button->setToolTip(tip);
    // The button shows only an icon, so the tip also serves as the name a screen reader speaks.
    button->setAccessibleName(tip);
    return button;
}
} // namespace

ProjectDetailView::ProjectDetailView(const ProjectItem &project, QWidget *parent)
    : QScrollArea(parent)
    , m_project(project)
    , m_order(ProjectTabs::currentOrder())
{
    setObjectName(QStringLiteral("projectDetailView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    // The detail fits its width: the board scrolls sideways on its own, and
    // a second scroll bar for the whole page would only cut the header.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Needs no parent here, because setWidget() below takes ownership of it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("projectDetailContent"));
    // With an ignored width the content takes the width of the viewport instead of asking for its
    // own, which matters because anything beyond the edge could not be scrolled to.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(content);
    // Keeps the layout from putting a minimum size on the content, which would work against the
    // ignored width.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(buildHeader());
    auto *rule = new QFrame(content);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    if (QWidget *outcome = buildOutcome())
        layout->addWidget(outcome);

    layout->addWidget(buildTabBar(content));
    // buildTabBar() only creates the buttons; this places them in the user's order. The pages come
    // next, and the connections and selectTab() below need both buttons and pages.
    rebuildTabBar();
    layout->addWidget(buildTabs(content), 1);
    setWidget(content);

    connect(m_kanban, &ProjectKanbanTab::quickAddRequested, this, &ProjectDetailView::quickAdd);
    connect(m_details, &ProjectDetailsTab::editRequested, this, &ProjectDetailView::editRequested);
    addShortcuts();
    setDefaultConfirmations();
    QPointer<ProjectDetailView> self(this);
    NotificationCenter::instance().observe(gtdDataDidChange, this, [self](const Notification &) {
        // The load flags and the widgets belong to the main thread, so the reload is moved there.
        // The pointer is tested inside, because the view can be deleted between the posting and
        // the run.
        runOnMain(self, [self] {
            if (self)
                self->loadTasks();
        });
    });
    // While halvornd does not answer, the application's counts are asked
    // again every few seconds; their first answer means it is back, and
    // tasks it did not give are asked for again.
    connect(&AppState::shared(), &AppState::loadFinished, this, [this] {
        // Without the test of m_loadFailed, each finished load of the counts would fetch the tasks
        // again. A task load already under way will settle that flag itself.
        if (AppState::shared().metricsKnown() && m_loadFailed && !m_loadingTasks)
            loadTasks();
    });
    // The view opens on the board whichever tab the stored order puts first.
    selectTab(ProjectTab::kanban);
}

QWidget *ProjectDetailView::buildTabBar(QWidget *parent)
{
    auto *tabBar = new QWidget(parent);
    tabBar->setObjectName(QStringLiteral("projectTabBar"));
    auto *margins = new QVBoxLayout(tabBar);
    margins->setContentsMargins(12, 8, 12, 8);
    // The tabs fill their bar; where the detail is too narrow for them in
    // one row (beside the Lists page's sidebars), they go on in a second
    // row, each whole.
    auto *rows = new QWidget(tabBar);
    auto *flow = new FlowLayout(0, Qt::AlignLeft, rows);
    flow->setFillsRows(true);
    m_tabBar = flow;
    margins->addWidget(rows);
    for (ProjectTab tab : ProjectTabs::allCases()) {
        // The buttons are made once and kept in m_tabButtons; rebuildTabBar() only arranges them.
        // They all get the address of the one m_draggedTab, so what one of them writes there the
        // others can read.
        auto *button = new ProjectTabButton(tab, &m_draggedTab, rows);
        connect(button, &QToolButton::clicked, this, [this, tab] { selectTab(tab); });
        connect(button, &ProjectTabButton::moveRequested, this, &ProjectDetailView::moveTab);
        m_tabButtons.insert(tab, button);
    }
    return tabBar;
}

QWidget *ProjectDetailView::buildTabs(QWidget *parent)
{
    m_stack = new QStackedWidget(parent);
    const QString projectId = m_project.taskId;
    QPointer<ProjectDetailView> self(this);
    m_kanban = new ProjectKanbanTab(projectId, m_project.areaId, [self] {
        if (self)
            self->loadTasks();
    }, m_stack);
    m_details = new ProjectDetailsTab(m_project, m_stack);
    m_states = new ProjectStatesTab(m_stack);
    auto *timelinePage = new QWidget(m_stack);
    auto *timelineLayout = new QVBoxLayout(timelinePage);
    timelineLayout->setContentsMargins(0, 0, 0, 0);
    m_timeline = new ProjectDateTimeline(timelinePage);
    timelineLayout->addWidget(m_timeline);
    // Takes up the spare height, so that the timeline stays at the top of its page.
    timelineLayout->addStretch(1);
    m_references = new ProjectReferencesSection(projectId, m_project.areaId, m_stack);
    // The pages must go in in the order of ProjectTabs::allCases(), because selectTab() uses a
    // tab's index there as the index in the stack. Changing one order alone would open the wrong
    // page.
    m_stack->addWidget(m_kanban);
    m_stack->addWidget(m_details);
    auto *statesPage = new QWidget(m_stack);
    auto *statesLayout = new QVBoxLayout(statesPage);
    statesLayout->setContentsMargins(0, 0, 0, 0);
    statesLayout->addWidget(m_states);
    statesLayout->addStretch(1);
    m_stack->addWidget(statesPage);
    m_stack->addWidget(timelinePage);
    m_stack->addWidget(m_references);
    return m_stack;
}

void ProjectDetailView::addShortcuts()
{
    // Ctrl+1 to Ctrl+5 pick the tabs in their current order.
    for (int i = 0; i < 5; ++i) {
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("selectTab%1").arg(i + 1));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        // The keys work only while the focus is within this view, which leaves the same
        // combinations free elsewhere in the window. The click focus policy set in the constructor
        // lets the view itself take the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Captures the position and not the tab, so the lookup at each key press follows a
        // reorder: once the second tab is moved to the front, Ctrl+1 selects it. A key beyond the
        // end of the order does nothing.
        connect(action, &QAction::triggered, this, [this, i] {
            if (i < m_order.size())
                selectTab(m_order.at(i));
        });
        addAction(action);
    }
    NavigationKeyHandler::withKeybindings(this, KeybindingContext::projectList, [this](const KeybindingAction &action) {
        // loadTasks() renews the tasks only. The project itself is held as a copy, so the signal
        // passes the request on to whoever supplied it.
        if (action.kind == KeybindingAction::Kind::refresh) {
            loadTasks();
            Q_EMIT refreshRequested();
        }
    });
}

void ProjectDetailView::setDefaultConfirmations()
{
    // The questions are function members, so another function can take the place of a dialog. The
    // click handlers in buildHeader() take an empty one as a yes.
    confirmArchive = [this] {
        QMessageBox box(QMessageBox::Question, L::text(QStringLiteral("contextMenu.archiveProject")),
                        L::text(QStringLiteral("projects.archiveConfirmation")), QMessageBox::NoButton, this);
        QPushButton *archive = box.addButton(L::text(QStringLiteral("contextMenu.archive")), QMessageBox::DestructiveRole);
        box.addButton(L::text(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
        box.exec();
        // For buttons added by hand the return value of exec() is not a standard button code, so
        // the clicked button itself is compared. Escape counts as Cancel, the only button with the
        // reject role.
        return box.clickedButton() == archive;
    };
    confirmDelete = [this] {
        QMessageBox box(QMessageBox::Warning, L::text(QStringLiteral("contextMenu.deleteProject")),
                        L::text(QStringLiteral("projects.deleteConfirmation")), QMessageBox::NoButton, this);
        QPushButton *remove = box.addButton(L::text(QStringLiteral("contextMenu.delete")), QMessageBox::DestructiveRole);
        box.addButton(L::text(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == remove;
    };
}

QWidget *ProjectDetailView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    m_headerLeft = new QWidget(header);
    m_headerLeft->setObjectName(QStringLiteral("projectHeaderLeft"));
    // eventFilter() turns a double click on this part into an edit request. The action buttons lie
    // outside it, so pressing one of them twice does not open the editor.
    m_headerLeft->installEventFilter(this);
    auto *left = new QVBoxLayout(m_headerLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // A title wider than the detail is cut with an ellipsis, so that the
    // header's buttons stay in view; the tooltip has it whole.
    const QString shownTitle = OrgInlineText::shown(m_project.title);
    auto *title = new ElidedLabel(shownTitle, m_headerLeft);
    title->setObjectName(QStringLiteral("projectTitle"));
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    title->setToolTip(OrgInlineText::titleToolTip(m_project.title));
    title->setFont(TextStyle::scaled(20, QFont::DemiBold));
    titleRow->addWidget(title);
    if (m_project.isFocus) {
        auto *star = new QLabel(m_headerLeft);
        star->setPixmap(SymbolIcon::pixmap(QStringLiteral("star.fill"), NamedColor::yellow(), 16, devicePixelRatioF()));
        titleRow->addWidget(star);
    }
    titleRow->addStretch(1);
    left->addLayout(titleRow);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(12);
    auto *area = new QLabel(m_headerLeft);
    area->setObjectName(QStringLiteral("projectArea"));
    area->setFont(TextStyle::scaled(12));
    area->setForegroundRole(QPalette::PlaceholderText);
    area->setText(QStringLiteral("\U0001F4C1 ")
                  + (m_project.area.isEmpty() ? L::text(QStringLiteral("taskDetail.noArea"))
                                             : AreaLabel::shown(m_project.areaId, m_project.area)));
    meta->addWidget(area);
    // Without a deadline m_deadline stays null, which updateDeadlineColour() allows for. The
    // moment is shown by its local day: 23:30 UTC on the 4th reads as the 5th in a zone two hours
    // ahead.
    if (m_project.deadline) {
        m_deadline = new QLabel(m_headerLeft);
        m_deadline->setObjectName(QStringLiteral("projectDeadline"));
        m_deadline->setFont(TextStyle::scaled(12));
        m_deadline->setText(QStringLiteral("\U0001F4C5 ")
                            + DateText::shortDate(m_project.deadline->toLocalTime().date()));
        meta->addWidget(m_deadline);
    }
    meta->addStretch(1);
    left->addLayout(meta);
    row->addWidget(m_headerLeft, 1);

    const bool focus = m_project.isFocus;
    m_focusButton = headerButton("projectFocusButton", focus ? QStringLiteral("star.fill") : QStringLiteral("star"),
                                 focus ? NamedColor::yellow() : NamedColor::secondary(),
                                 L::text(focus ? QStringLiteral("taskDetail.removeFocus") : QStringLiteral("taskDetail.setFocus")),
                                 header);
    m_calendarButton = headerButton("projectCalendarButton", QStringLiteral("calendar.badge.plus"), NamedColor::blue(),
                                    L::text(QStringLiteral("projects.createCalendarEvent")), header);
    // Stays hidden until loadAreaCalendars() has found at least one calendar, since the event
    // sheet is handed that list.
    m_calendarButton->hide();
    m_archiveButton = headerButton("projectArchiveButton", QStringLiteral("archivebox"), NamedColor::secondary(),
                                   L::text(QStringLiteral("projects.archive")), header);
    m_deleteButton = headerButton("projectDeleteButton", QStringLiteral("trash"), NamedColor::red(),
                                  L::text(QStringLiteral("projects.delete")), header);
    for (QToolButton *button : {m_focusButton, m_calendarButton, m_archiveButton, m_deleteButton})
        row->addWidget(button, 0, Qt::AlignTop);

    // Sends the project as it is, with its focus flag not yet flipped.
    connect(m_focusButton, &QToolButton::clicked, this, [this] { Q_EMIT toggleFocusRequested(m_project); });
    connect(m_calendarButton, &QToolButton::clicked, this,
            [this] { CreateCalendarEventSheet::present(m_areaCalendars, m_project.title, this); });
    connect(m_archiveButton, &QToolButton::clicked, this, [this] {
        if (!confirmArchive || confirmArchive())
            Q_EMIT archiveRequested();
    });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] {
        if (!confirmDelete || confirmDelete())
            Q_EMIT deleteRequested();
    });
    return header;
}

QWidget *ProjectDetailView::buildOutcome()
{
    const QString outcome = m_project.properties.value(QStringLiteral("OUTCOME"));
    // Null tells the constructor to leave the section out. m_outcomeText then stays null as well
    // and matches no watched object in eventFilter().
    if (outcome.isEmpty())
        return nullptr;
    m_outcome = new QWidget(this);
    m_outcome->setObjectName(QStringLiteral("projectOutcome"));
    auto *layout = new QVBoxLayout(m_outcome);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *glyph = new QLabel(m_outcome);
    glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("target"), NamedColor::green(), 12, devicePixelRatioF()));
    row->addWidget(glyph);
    auto *caption = new QLabel(L::text(QStringLiteral("projects.outcome")), m_outcome);
    caption->setFont(TextStyle::scaled(12));
    caption->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(caption);
    auto *hint = new QLabel(L::text(QStringLiteral("projects.outcomeHint")), m_outcome);
    hint->setFont(TextStyle::scaled(11, QFont::Medium));
    hint->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(hint);
    row->addStretch(1);
    auto *pencil = new QToolButton(m_outcome);
    pencil->setObjectName(QStringLiteral("editOutcomeButton"));
    pencil->setAutoRaise(true);
    pencil->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("pencil"), NamedColor::secondary(), 14,
                                             devicePixelRatioF())));
    pencil->setToolTip(L::text(QStringLiteral("projects.editOutcome")));
    pencil->setAccessibleName(L::text(QStringLiteral("projects.editOutcome")));
    connect(pencil, &QToolButton::clicked, this, &ProjectDetailView::editRequested);
    row->addWidget(pencil);
    layout->addLayout(row);
    m_outcomeText = new ProjectPanelLabel(outcome, m_outcome);
    m_outcomeText->setObjectName(QStringLiteral("projectOutcomeText"));
    m_outcomeText->setFont(TextStyle::scaled(15));
    // A double click on the text leads to the same signal as the pencil.
    m_outcomeText->installEventFilter(this);
    layout->addWidget(m_outcomeText);
    return m_outcome;
}

bool ProjectDetailView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_headerLeft || watched == m_outcomeText) && event->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT editRequested();
        // Consumes the double click, so that the watched widget does not handle it as well.
        return true;
    }
    // The base class has to see the remaining events, because QScrollArea itself watches its
    // content for changes of size.
    return QScrollArea::eventFilter(watched, event);
}

void ProjectDetailView::rebuildTabBar()
{
    while (m_tabBar->count() > 0)
        m_tabBar->takeAt(0);
    // A tab named twice in the stored order shows once, at its first place.
    QList<ProjectTab> shown;
    for (ProjectTab tab : m_order) {
        if (!shown.contains(tab))
            shown.append(tab);
    }
    // The same buttons are put back, so their selected state and their connections outlast a
    // reorder.
    for (ProjectTab tab : shown)
        m_tabBar->addWidget(m_tabButtons.value(tab));
}

void ProjectDetailView::selectTab(ProjectTab tab)
{
    m_selectedTab = tab;
    for (auto it = m_tabButtons.constBegin(); it != m_tabButtons.constEnd(); ++it)
        it.value()->setSelected(it.key() == tab);
    // The index comes from the fixed order of the tabs and not from m_order, so dragging a tab
    // changes where its button stands but not which page it opens.
    const int shown = int(ProjectTabs::allCases().indexOf(tab));
    // The stack is as tall and needs as much width as the shown tab only:
    // the board's height would otherwise scroll a short tab (the timeline,
    // the states) into blank space, and a hidden tab's least width (the
    // references') would widen the page past its window.
    for (int i = 0; i < m_stack->count(); ++i) {
        QWidget *page = m_stack->widget(i);
        const QSizePolicy::Policy policy = i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        page->setSizePolicy(policy, policy);
    }
    m_stack->setCurrentIndex(shown);
    // The policies were changed on the pages, so the layout has to ask the stack for its size
    // again, or the page could keep the height of the tab shown before.
    m_stack->updateGeometry();
}

void ProjectDetailView::moveTab(ProjectTab source, ProjectTab target)
{
    // No value means that there is nothing to move, and neither the stored order nor the bar is
    // touched.
    const auto order = ProjectTabs::moved(m_order, source, target);
    if (!order)
        return;
    m_order = *order;
    // The next view built reads this order back through currentOrder(). The selection needs no
    // change, since it goes by the tab and not by its place.
    ProjectTabs::storeOrder(m_order);
    rebuildTabBar();
}

void ProjectDetailView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // The first load waits for the first show, so that building a view costs no request.
    // m_loadedOnce is set after a failed load too, so showing the view again does not retry; the
    // AppState connection in the constructor does that.
    if (!m_loadedOnce && !m_loadingTasks) {
        loadTasks();
        loadAreaCalendars();
    }
}

void ProjectDetailView::loadTasks()
{
    // One load at a time; a change announced meanwhile loads once more
    // afterwards, so the result never predates the change.
    if (m_loadingTasks) {
        m_reloadPending = true;
        return;
    }
    m_loadingTasks = true;
    // Cleared before the fetch begins, so a request that arrives from here on is noted anew and
    // not lost.
    m_reloadPending = false;
    // The board gets the tasks known so far along with the mark that a load is running; the
    // matching call after the load takes the mark away.
    m_kanban->setTasks(m_tasks, true, m_loadFailed);
    // Copied for the background thread, which must not read members of a widget that the main
    // thread may change or delete.
    const QString projectId = m_project.taskId;
    QPointer<ProjectDetailView> self(this);
    runInBackground([self, projectId] {
        std::printf("[ProjectDetail] Loading tasks for project_id: %s\n", projectId.toUtf8().constData());
        QList<ProjectTask> tasks;
        const auto rows = CachedHalvornClient::tasks(false);
        if (rows) {
            for (const QJsonValue &row : *rows) {
                ProjectTask task = ProjectTask::fromRow(row.toObject());
                // The fetch is not told which project is meant, so the rows are sorted out here by
                // project id. Rows in the state PROJECT are left out even when the id fits.
                if (task.projectId == projectId && task.state != QLatin1String("PROJECT"))
                    tasks.append(task);
            }
        }
        // No value is a failure, while an answer without matching rows is a success and empties
        // the tabs.
        const bool failed = !rows;
        std::printf("[ProjectDetail] Got %d tasks\n", int(tasks.size()));
        std::fflush(stdout);
        // Widgets may be touched only on the main thread. The pointer is tested there, because the
        // view may have been deleted during the fetch.
        runOnMain(self, [self, tasks, failed] {
            if (!self)
                return;
            // A load halvornd did not answer keeps what was known and is
            // made again once halvornd answers the application's counts.
            if (!failed)
                self->m_tasks = tasks;
            // The flags are settled before the calls and the signal below, since these may lead
            // back to loadTasks(). With m_loadingTasks still set, such a call would only be noted
            // as pending.
            self->m_loadFailed = failed;
            self->m_loadingTasks = false;
            self->m_loadedOnce = true;
            if (failed)
                AppState::shared().halvorndUnanswered();
            // Only the board is told of a failure; the states and the timeline simply get the last
            // known tasks again.
            self->m_kanban->setTasks(self->m_tasks, false, failed);
            self->m_states->setTasks(self->m_tasks);
            self->m_timeline->setTasks(self->m_tasks);
            // Whether the deadline counts as overdue depends on the tasks, so the colour is worked
            // out after each load.
            self->updateDeadlineColour();
            Q_EMIT self->tasksLoaded();
            // One more load is enough however many requests came in meanwhile, because it starts
            // after the last of them.
            if (self->m_reloadPending)
                self->loadTasks();
        });
    });
}

void ProjectDetailView::updateDeadlineColour()
{
    if (!m_deadline || !m_project.deadline)
        return;
    const bool open = std::any_of(m_tasks.begin(), m_tasks.end(), [](const ProjectTask &t) {
        return t.state != QLatin1String("DONE") && t.state != QLatin1String("CANCELLED");
    });
    const bool overdue = *m_project.deadline < QDateTime::currentDateTime() && open;
    // The empty style sheet takes back a red set after an earlier load, so that the role below
    // colours the label again.
    m_deadline->setStyleSheet(overdue ? QStringLiteral("color: %1").arg(NamedColor::red().name()) : QString());
    m_deadline->setForegroundRole(overdue ? QPalette::WindowText : QPalette::PlaceholderText);
}

void ProjectDetailView::loadAreaCalendars()
{
    // Without an area there are no calendars to look up, and the calendar button stays hidden.
    if (m_project.areaId.isEmpty())
        return;
    const QString areaId = m_project.areaId;
    QPointer<ProjectDetailView> self(this);
    runInBackground([self, areaId] {
        const auto areas = CachedHalvornClient::configAreas(false);
        // A missing answer changes nothing on screen, and the button keeps the state it had.
        if (!areas)
            return;
        for (const QJsonValue &value : *areas) {
            const QJsonObject area = value.toObject();
            if (!area.value(QStringLiteral("id")).isString() || area.value(QStringLiteral("id")).toString() != areaId)
                continue;
            const QJsonValue calendars = area.value(QStringLiteral("calendars"));
            if (!calendars.isArray())
                return;
            QStringList titles;
            for (const QJsonValue &c : calendars.toArray()) {
                // A single entry that is not a string drops the whole list, so the event sheet is
                // not offered only part of the calendars.
                if (!c.isString())
                    return;
                titles << c.toString();
            }
            runOnMain(self, [self, titles] {
                if (!self)
                    return;
                // The list is stored before the button appears, because a click hands it straight
                // to the event sheet.
                self->m_areaCalendars = titles;
                self->m_calendarButton->setVisible(!titles.isEmpty());
            });
            // The first area with the id settles the matter, and later entries are not looked at.
            return;
        }
    });
}

void ProjectDetailView::quickAdd()
{
    CaptureContext context;
    context.showOutcome = true;
    context.showSchedule = true;
    context.showWaitingFor = true;
    context.showFocus = true;
    // Area and project are preset so that the new task belongs to this board; loadTasks() picks
    // its rows by the same project id.
    context.presetAreaId = m_project.areaId;
    context.presetProjectId = m_project.taskId;
    context.titleLabel = L::text(QStringLiteral("capture.whatNeedsDone"));
    context.titlePlaceholder = L::text(QStringLiteral("capture.taskTitle"));
    // The sheet's parent is the window and not this view, so it can outlast the view, and its
    // callback must test the pointer first.
    QPointer<ProjectDetailView> self(this);
    auto *sheet = new ModularCaptureSheet(context, false, [self] {
        if (self)
            self->loadTasks();
    }, window());
    // open() returns at once, so nothing here could free the sheet afterwards; it deletes itself
    // when closed. Window modality blocks the window it belongs to and leaves unrelated windows
    // usable.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

#include "moc_ProjectDetailView.cpp"
