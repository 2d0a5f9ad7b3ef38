/*
 * Builds the context menus for one task, for several selected tasks and for a project, and ties
 * each entry to work done through the pane. The two public builders create a QMenu, fill it with
 * the private helpers and return it without showing it. What an entry acts on is copied into its
 * lambda while the menu is built, so a model reset while the menu is open does not change the
 * target. Changes to data go to the pane's runJob as AreaActions jobs, while the sheets and
 * presenters get a callback that makes the pane emit reloadRequested.
 */
#include "areas/AreaProjectMenus.h"

#include "areas/AreaActions.h"
#include "areas/AreaProjectModel.h"
#include "areas/AreaProjectsPane.h"
#include "base/L.h"
#include "capture/GTDCaptureSheet.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDOps.h"
#include "kit/BuildProjectPresenter.h"
#include "kit/GTDStateStyle.h"
#include "kit/OrgInlineText.h"
#include "kit/SchedulerPresenter.h"
#include "kit/SymbolIcon.h"
#include "kit/TaskMenuData.h"
#include "kit/UserText.h"

#include <QMenu>
#include <QPointer>

// The order of this list is the order of the state entries in the task and the selection menus. It
// is built on the first call and lives until the program ends, so the returned reference stays
// valid.
const QStringList &AreaProjectMenus::states()
{
    static const QStringList states{QStringLiteral("NEXT"), QStringLiteral("TODO"), QStringLiteral("WAITING"),
                                    QStringLiteral("SOMEDAY"), QStringLiteral("DONE")};
    return states;
}

// The pane is kept but not owned. It must not be null and must outlive this object, since both
// builders read its model, selection and options through the pointer.
AreaProjectMenus::AreaProjectMenus(AreaProjectsPane *pane)
    : m_pane(pane)
{
}

// Adds one entry per state. With asKeywords the raw keyword is the label and `current` is ignored,
// because a group of tasks has no single state to mark; otherwise the label is the localized name
// and the entry equal to `current` carries a check mark.
void AreaProjectMenus::addStateEntries(QMenu *menu, const QStringList &ids, const QString &current, bool asKeywords)
{
    // The lambdas capture this local copy of the pointer rather than `this`, so a menu that is
    // still open does not depend on the AreaProjectMenus object.
    AreaProjectsPane *const pane = m_pane;
    for (const QString &state : states()) {
        const GTDStateStyle style = GTDStateStyle::forState(state);
        QAction *action = menu->addAction(SymbolIcon::icon(style.icon),
                                          asKeywords ? state : GTDStateStyle::localizedStateName(state));
        if (!asKeywords && state == current) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // The pane is also the context object of the connection. Qt drops the connection when the
        // pane is destroyed, so the captured raw pointer is not used after that. The checked entry
        // is connected too: choosing it runs the job again with the same state.
        QObject::connect(action, &QAction::triggered, pane, [pane, ids, state] {
            pane->runJob(AreaActions::setState(ids, state), ids.size() > 1);
        });
    }
}

// Fills one submenu with two sections, areas first and then projects. The pane's current area and
// the project in `currentProject` are left out; an empty `currentProject`, as the selection menu
// passes, leaves out no project that has an id.
void AreaProjectMenus::addMoveMenu(QMenu *menu, const QStringList &ids, const QString &currentProject)
{
    AreaProjectsPane *const pane = m_pane;
    QMenu *move = menu->addMenu(L::text(QStringLiteral("contextMenu.moveTo")));
    move->setObjectName(QStringLiteral("areaMoveMenu"));
    move->addSection(L::text(QStringLiteral("nav.areas")));
    for (const AreaOption &area : std::as_const(pane->m_areas)) {
        if (area.id == pane->m_areaId)
            continue;
        QAction *action = move->addAction(area.icon + u' ' + area.name);
        action->setObjectName(QStringLiteral("moveToArea:") + area.id);
        // The id is copied into the lambda because `area` is a reference into the pane's list,
        // which may be replaced before the entry is chosen. The last argument is true even for a
        // single task, whereas the state entries pass true only for two or more.
        QObject::connect(action, &QAction::triggered, pane, [pane, ids, id = area.id] {
            pane->runJob(AreaActions::moveToArea(ids, id), true);
        });
    }
    move->addSection(L::text(QStringLiteral("nav.projects")));
    for (const ProjectOption &project : std::as_const(pane->m_projectOptions)) {
        // An option's taskId wins over its id when it is set. With taskId "T1" and id "p1" the
        // entry is compared, named and moved to as "T1"; with an empty taskId all three use "p1".
        const QString id = project.taskId.isEmpty() ? project.id : project.taskId;
        if (id == currentProject)
            continue;
        QAction *action = move->addAction(UserText::forControl(OrgInlineText::shown(project.title)));
        action->setObjectName(QStringLiteral("moveToProject:") + id);
        QObject::connect(action, &QAction::triggered, pane, [pane, ids, id] {
            pane->runJob(AreaActions::moveToProject(ids, id), true);
        });
    }
}

QMenu *AreaProjectMenus::taskMenu(const DashboardTask &task, QWidget *parent)
{
    AreaProjectsPane *const pane = m_pane;
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("areaTaskMenu"));
    // The callback may run long after the menu is gone, when a sheet is saved. The guarded pointer
    // turns it into a no-op if the pane has been destroyed by then.
    QPointer<AreaProjectsPane> self(pane);
    auto reload = [self] {
        if (self)
            Q_EMIT self->reloadRequested();
    };
    // The group entries appear only when the clicked task is itself part of a selection of two or
    // more. With tasks A and B selected, a click on A gives the group menu, but a click on C gives
    // the menu for C alone and leaves the selection untouched.
    if (pane->m_selection.count() > 1 && pane->m_selection.isSelected(task.id)) {
        addSelectionEntries(menu);
        return menu;
    }

    const QStringList ids{task.id};
    menu->addAction(SymbolIcon::icon(QStringLiteral("pencil")), L::text(QStringLiteral("contextMenu.editTask")), pane,
                    [pane, id = task.id, reload] { UniversalTaskEditSheet::openFor(id, pane, reload); });
    const TaskMenuData data = task.menuData();
    // The presenter may return an empty action, and then the menu has no such entry. The schedule
    // entry below follows the same pattern.
    if (auto build = BuildProjectPresenter::actionFor(data, pane, reload))
        menu->addAction(SymbolIcon::icon(QStringLiteral("folder.badge.plus")),
                        L::text(QStringLiteral("contextMenu.buildProjectFromTask")), pane, build);
    menu->addSection(L::text(QStringLiteral("contextMenu.setState")));
    addStateEntries(menu, ids, task.state, false);
    menu->addSeparator();
    // A task that its project's filter does not show has no index in the model. The lookup then
    // gives a null project, and the empty string is passed, so the task's own project is not left
    // out of the move menu.
    addMoveMenu(menu, ids, pane->m_model->project(pane->m_model->taskIndex(task.id)) ? pane->m_model->project(pane->m_model->taskIndex(task.id))->id
                                                                         : QString());
    menu->addAction(SymbolIcon::icon(QStringLiteral("star")), L::text(QStringLiteral("contextMenu.addFocus")), pane,
                    [pane, ids] { pane->runJob(AreaActions::setFocus(ids, true), false); });
    // The fields are filled by position. The fourth is false for a task and true for the target
    // that projectMenu builds, so the order must follow the struct.
    SchedulerPresenter::Target target{task.id, task.title, task.state, false, task.scheduled, task.deadline};
    if (auto schedule = SchedulerPresenter::actionFor(target, pane, reload))
        menu->addAction(SymbolIcon::icon(QStringLiteral("calendar.badge.clock")),
                        L::text(QStringLiteral("contextMenu.schedule")), pane, schedule);
    addQuickScheduleMenu(menu, task.id);
    menu->addSeparator();
    // The whole task is captured because the job needs the state as well as the id. That is the
    // state the task had when the menu was built.
    menu->addAction(SymbolIcon::icon(QStringLiteral("checkmark.circle")),
                    L::text(QStringLiteral("contextMenu.markComplete")), pane,
                    [pane, task] { pane->runJob(AreaActions::toggleComplete(task.id, task.state), false); });
    menu->addAction(SymbolIcon::icon(QStringLiteral("archivebox")), L::text(QStringLiteral("contextMenu.archive")), pane,
                    [pane, ids] { pane->runJob(AreaActions::archive(ids), false); });
    // The question is asked when the entry is chosen, and nothing is run unless confirmDelete
    // returns true. The object name is set on the QAction that addAction returns, not on the menu.
    menu->addAction(SymbolIcon::icon(QStringLiteral("trash")), L::text(QStringLiteral("contextMenu.delete")), pane,
                    [pane, ids] {
                        if (pane->confirmDelete(ids))
                            pane->runJob(AreaActions::removeForGood(ids), false);
                    })
        ->setObjectName(QStringLiteral("contextMenu.delete"));
    menu->addSeparator();
    menu->addAction(SymbolIcon::icon(QStringLiteral("terminal")), L::text(QStringLiteral("contextMenu.openInEditor")),
                    pane, [file = task.file, line = task.line] { GTDOps::shared().openInEditor(file, line); });
    return menu;
}

void AreaProjectMenus::addSelectionEntries(QMenu *menu)
{
    AreaProjectsPane *const pane = m_pane;
    // The ids are fixed here, in the order of the visible rows. Selecting other tasks while the
    // menu is open changes neither the count in the heading nor the tasks the entries act on.
    const QStringList ids = pane->m_selection.selectedInOrder(pane->visibleTaskIds());
    menu->addSection(L::format(QStringLiteral("selection.tasksSelected"), {qint64(ids.size())}));
    addStateEntries(menu->addMenu(L::text(QStringLiteral("contextMenu.setState"))), ids, QString(), true);
    addMoveMenu(menu, ids, QString());
    menu->addAction(SymbolIcon::icon(QStringLiteral("star")), L::text(QStringLiteral("contextMenu.addFocus")), pane,
                    [pane, ids] { pane->runJob(AreaActions::setFocus(ids, true), true); });
    menu->addAction(SymbolIcon::icon(QStringLiteral("checkmark.circle")),
                    L::text(QStringLiteral("contextMenu.markComplete")), pane,
                    [pane, ids] { pane->runJob(AreaActions::complete(ids), true); });
    menu->addAction(SymbolIcon::icon(QStringLiteral("archivebox")), L::text(QStringLiteral("contextMenu.archive")),
                    pane, [pane, ids] { pane->runJob(AreaActions::archive(ids), true); });
    menu->addSeparator();
    menu->addAction(SymbolIcon::icon(QStringLiteral("trash")), L::text(QStringLiteral("contextMenu.delete")), pane,
                    [pane, ids] {
                        if (pane->confirmDelete(ids))
                            pane->runJob(AreaActions::removeForGood(ids), true);
                    })
        ->setObjectName(QStringLiteral("contextMenu.delete"));
}

void AreaProjectMenus::addQuickScheduleMenu(QMenu *menu, const QString &taskId)
{
    AreaProjectsPane *const pane = m_pane;
    QMenu *quick = menu->addMenu(SymbolIcon::icon(QStringLiteral("calendar")),
                                 L::text(QStringLiteral("contextMenu.quickSchedule")));
    quick->setObjectName(QStringLiteral("areaQuickSchedule"));
    quick->addSection(L::text(QStringLiteral("contextMenu.deferStart")));
    // One row of the table below. The function turns the current date into the target date, and
    // `deadline` tells whether that date is set as the deadline or as the start. The text pointers
    // refer to string literals, so copying a Day into a lambda is enough to keep it usable.
    struct Day {
        const char *key;
        const char *symbol;
        std::function<QDate(const QDate &)> day;
        bool deadline;
    };
    const QList<Day> days{
        {"contextMenu.today", "sun.max", [](const QDate &d) { return d; }, false},
        {"contextMenu.tomorrow", "sunrise", &AreaActions::tomorrow, false},
        {"contextMenu.plusOneWeek", "calendar.badge.plus", &AreaActions::inOneWeek, false},
        {"contextMenu.plusOneMonth", "calendar", &AreaActions::inOneMonth, false},
        {"contextMenu.dueToday", "exclamationmark.circle", [](const QDate &d) { return d; }, true},
        {"contextMenu.dueInOneWeek", "exclamationmark.triangle", &AreaActions::inOneWeek, true},
    };
    for (const Day &entry : days) {
        // The heading for deadlines is put in just before the dueToday entry. The table must
        // therefore keep all start days first and dueToday as the first deadline, or entries end
        // up under the wrong heading.
        if (entry.deadline && QString::fromLatin1(entry.key) == u"contextMenu.dueToday")
            quick->addSection(L::text(QStringLiteral("contextMenu.dueDeadline")));
        QAction *action = quick->addAction(SymbolIcon::icon(QString::fromLatin1(entry.symbol)),
                                           L::text(QString::fromLatin1(entry.key)));
        action->setObjectName(QString::fromLatin1(entry.key));
        QObject::connect(action, &QAction::triggered, pane, [pane, id = taskId, entry] {
            // The day is read when the entry is chosen.
            pane->runJob(AreaActions::schedule(id, entry.day(QDate::currentDate()), entry.deadline), false);
        });
    }
    quick->addSeparator();
    QAction *clear = quick->addAction(SymbolIcon::icon(QStringLiteral("xmark.circle")),
                                      L::text(QStringLiteral("contextMenu.clearSchedule")));
    clear->setObjectName(QStringLiteral("contextMenu.clearSchedule"));
    QObject::connect(clear, &QAction::triggered, pane, [pane, id = taskId] { pane->runJob(AreaActions::clearSchedule(id), false); });
}

QMenu *AreaProjectMenus::projectMenu(const DashboardProject &project, QWidget *parent)
{
    AreaProjectsPane *const pane = m_pane;
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("areaProjectMenu"));
    QPointer<AreaProjectsPane> self(pane);
    auto reload = [self] {
        if (self)
            Q_EMIT self->reloadRequested();
    };
    menu->addSection(L::text(QStringLiteral("contextMenu.addTask")));
    menu->addAction(SymbolIcon::icon(QStringLiteral("plus")), L::text(QStringLiteral("contextMenu.quickAddTask")), pane,
                    [pane, id = project.id] { pane->quickAddTask(id); });
    // The project is captured by value, since the reference passed to projectMenu may no longer be
    // valid when the entry is chosen.
    menu->addAction(SymbolIcon::icon(QStringLiteral("plus.circle")),
                    L::text(QStringLiteral("contextMenu.addTaskWithDetails")), pane, [pane, project, reload] {
                        GTDCaptureSheet::Options options;
                        options.itemType = CaptureItemType::task;
                        options.presetAreaId = project.areaId;
                        options.presetProjectId = project.id;
                        options.onSave = reload;
                        // Each choice creates a new sheet. open() returns at once, so the sheet
                        // has to live on the heap, and WA_DeleteOnClose frees it when it is closed
                        // rather than when the window goes.
                        auto *sheet = new GTDCaptureSheet(options, pane->window());
                        sheet->setAttribute(Qt::WA_DeleteOnClose);
                        sheet->open();
                    });
    menu->addSeparator();
    menu->addSection(L::text(QStringLiteral("contextMenu.project")));
    menu->addAction(SymbolIcon::icon(QStringLiteral("pencil")), L::text(QStringLiteral("contextMenu.editProject")), pane,
                    [pane, project] { Q_EMIT pane->editProjectRequested(project); });
    SchedulerPresenter::Target target{project.id, project.title, QStringLiteral("PROJECT"), true, project.scheduled,
                                      project.deadline};
    if (auto schedule = SchedulerPresenter::actionFor(target, pane, reload))
        menu->addAction(SymbolIcon::icon(QStringLiteral("calendar")), L::text(QStringLiteral("contextMenu.schedule")),
                        pane, schedule);
    // Icon, label and the value to set all come from the same isFocus flag, read while the menu is
    // built. A project in focus shows star.slash with the remove label and sends false; another
    // shows star and sends true.
    menu->addAction(SymbolIcon::icon(project.isFocus ? QStringLiteral("star.slash") : QStringLiteral("star")),
                    L::text(project.isFocus ? QStringLiteral("contextMenu.removeFocus")
                                            : QStringLiteral("contextMenu.addFocus")),
                    pane, [pane, id = project.id, focus = !project.isFocus] {
                        pane->runJob(AreaActions::setProjectFocus(id, focus), false);
                    });
    menu->addAction(SymbolIcon::icon(QStringLiteral("terminal")), L::text(QStringLiteral("contextMenu.openInEditor")),
                    pane, [file = project.file, line = project.line] { GTDOps::shared().openInEditor(file, line); });
    menu->addSeparator();
    menu->addAction(SymbolIcon::icon(QStringLiteral("archivebox")), L::text(QStringLiteral("contextMenu.archiveProject")),
                    pane, [pane, id = project.id] {
                        pane->runJob(AreaActions::completeProject(id), false);
                        Q_EMIT pane->areasRefreshRequested();
                    });
    return menu;
}

