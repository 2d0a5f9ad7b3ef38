/*
 * Builds the menu of a task row and turns the chosen entry into a row callback, a dialog or a
 * write to the backend. Handlers outlive the building functions, so they hold copies of the ids,
 * parameters and callbacks they need, and nearly all are connected with the row as context, which
 * ends them when the row is destroyed. Writes meet in runTaskWrite(), which leaves the main thread
 * for the call and returns to it for the message and the refresh. The editor factory is the one
 * piece of shared state, kept behind a mutex.
 */
#include "kit/TaskContextMenu.h"

#include "base/L.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/HalvornActionScope.h"
#include "kit/GTDStateStyle.h"
#include "kit/OrgInlineText.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/UserText.h"
#include "platform/Dispatch.h"

#include <QDesktopServices>
#include <QDialog>
#include <QJsonValue>
#include <QMenu>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QWidget>

namespace {

// Held for every read and write of g_editorFactory. Go through currentEditorFactory() and
// setEditorFactory() rather than touching the variable.
QMutex g_editorFactoryLock;
TaskContextMenu::EditorFactory g_editorFactory;

// Hands out a copy, so the lock is released before anyone calls the factory. A factory that
// registers another one while it runs therefore does not deadlock.
TaskContextMenu::EditorFactory currentEditorFactory()
{
    QMutexLocker guard(&g_editorFactoryLock);
    return g_editorFactory;
}

// The colour is fixed in the pixmap here, taken from the owner's theme, so the icon does not
// change with a later theme switch. A menu built anew for each opening picks up the current theme.
// Without an owner the ratio falls back to 1.
QIcon taskMenuIcon(const QString &symbol, const QWidget *owner, bool destructive = false)
{
    const Theme &theme = ThemeAwareView::themeFor(owner);
    const QColor color = destructive ? theme.statusError() : theme.text();
    const qreal ratio = owner ? owner->devicePixelRatioF() : 1.0;
    return QIcon(SymbolIcon::pixmap(symbol, color, 16, ratio));
}

QAction *addTaskMenuEntry(QMenu *menu, const QString &name, const QString &text, const QString &symbol,
                          const QWidget *owner, bool destructive = false)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    // An empty symbol means no icon. Callers use this for choice lists: the current choice passes
    // "checkmark" and the others pass an empty string.
    if (!symbol.isEmpty())
        action->setIcon(taskMenuIcon(symbol, owner, destructive));
    return action;
}

QMenu *addTaskSubmenu(QMenu *menu, const QString &name, const QString &text, const QString &symbol,
                      const QWidget *owner)
{
    QMenu *submenu = menu->addMenu(taskMenuIcon(symbol, owner), text);
    submenu->setObjectName(name);
    // A submenu is a separate window, and Qt does not hand a parent's palette and font down to
    // windows unless this attribute is set.
    submenu->setAttribute(Qt::WA_WindowPropagation);
    // The menu and the action that opens it carry the same name, so a lookup by object name works
    // for either type.
    submenu->menuAction()->setObjectName(name);
    return submenu;
}

// Runs a write on a worker thread; then, on the main thread and only while
// the row still exists, reports a failure and refreshes the row.
void runTaskWrite(QWidget *owner, std::function<bool()> write, std::function<void()> onRefresh)
{
    // The owner must be alive at this point. The worker only carries the QPointer along; it is
    // tested and used back on the main thread, where widgets are destroyed.
    QPointer<QWidget> guard(owner);
    runInBackground([guard, write = std::move(write), onRefresh = std::move(onRefresh)] {
        const HalvornActionScope::Result result = HalvornActionScope::track(write);
        runOnMain(guard, [guard, result, onRefresh] {
            // The row can be deleted while the write is under way, for example when its list is
            // rebuilt. The write still counts, but there is then no window for a message and
            // nothing to refresh.
            if (!guard)
                return;
            // The message box opens without blocking, so the refresh follows at once and also runs
            // after a failure. The row then drops any state it showed ahead of the answer.
            if (!result.ok)
                TaskContextMenu::showWriteFailure(guard, result.unanswered, QStringLiteral("taskMenuWriteFailed"));
            if (onRefresh)
                onRefresh();
        });
    });
}

// The common path of the single-request entries. The change type and task id travel with the
// request as its GTDChangeInfo, whose other two members stay unset. All values are copied into the
// closure because it runs on another thread after the menu has gone.
void sendTaskMenuRequest(QWidget *owner, const QString &cmd, const QJsonObject &params, GTDChangeType type,
                         const QString &taskId, std::function<void()> onRefresh)
{
    runTaskWrite(
        owner,
        [cmd, params, type, taskId] {
            return GTDOps::shared().sendTaskRequest(cmd, params, GTDChangeInfo{type, taskId, std::nullopt, std::nullopt});
        },
        std::move(onRefresh));
}

// Returns before the user has answered. The title is needed only to build the text, while the id,
// the callback and a guarded pointer to the row are kept for the answer.
void confirmTaskDelete(QWidget *owner, const TaskMenuData &data, std::function<void()> onRefresh)
{
    auto *box = new QMessageBox(QMessageBox::Warning, L::ContextMenu::deleteConfirmTitle(),
                                L::ContextMenu::deleteConfirmMessage(data.title), QMessageBox::NoButton,
                                owner->window());
    box->setObjectName(QStringLiteral("taskMenuDeleteConfirm"));
    box->setAttribute(Qt::WA_WindowPropagation);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *remove = box->addButton(L::ContextMenu::delete_(), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    QPushButton *cancel = box->addButton(L::Action::cancel(), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    // Cancel is both the default and the escape button, so pressing Enter or Escape straight away
    // deletes nothing.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QPointer<QWidget> guard(owner);
    const QString taskId = data.id;
    QObject::connect(box, &QMessageBox::buttonClicked, box, [guard, remove, taskId, onRefresh](QAbstractButton *button) {
        // Both buttons arrive here, and only the destructive one goes on. The row is tested again
        // because it may have been destroyed while the box was open; in that case the delete is
        // not sent.
        if (button != remove || !guard)
            return;
        runTaskWrite(guard, [taskId] { return GTDOps::shared().deleteTask(taskId, true); }, onRefresh);
    });
    box->open();
}

// The factory must not be empty, since calling an empty std::function throws. build() meets this
// by adding the edit entry only when there is a row handler or a factory. A factory may return
// null, and then nothing opens.
void openTaskEditor(QWidget *owner, const TaskContextMenu::EditorFactory &factory, const QString &taskId,
                    std::function<void()> onRefresh)
{
    QDialog *editor = factory(taskId, owner->window());
    if (!editor)
        return;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    // Only an accepted dialog refreshes the row; closing or cancelling it leaves the row as it is.
    QObject::connect(editor, &QDialog::accepted, editor, [onRefresh] {
        if (onRefresh)
            onRefresh();
    });
    editor->open();
}

void addMoveToProjectMenu(QMenu *menu, const TaskMenuData &data, const TaskContextMenuCallbacks &callbacks,
                          QWidget *owner)
{
    QMenu *moveMenu = addTaskSubmenu(menu, QStringLiteral("taskMenu.moveToProject"), L::ContextMenu::moveToProject(),
                                     QStringLiteral("folder.badge.plus"), owner);
    // This lambda may capture by reference because it is called only while this function runs. The
    // handler connected inside it runs later and so takes copies.
    auto addProject = [&](QMenu *into, const TaskMenuProject &project, bool markCurrent) {
        // The checkmark needs both markCurrent and a matching id. Projects listed outside an area
        // pass false and stay unmarked.
        const bool current = markCurrent && project.id == data.projectId;
        QAction *entry = addTaskMenuEntry(into, QStringLiteral("taskMenu.project.") + project.id,
                                          UserText::forControl(OrgInlineText::shown(project.title)),
                                          current ? QStringLiteral("checkmark") : QString(), owner);
        const QJsonObject params{{QStringLiteral("task_id"), data.id}, {QStringLiteral("project_id"), project.id}};
        QObject::connect(entry, &QAction::triggered, owner, [owner, params, id = data.id, callbacks] {
            sendTaskMenuRequest(owner, QStringLiteral("refile_task"), params, GTDChangeType::taskMoved, id,
                                callbacks.onRefresh);
        });
    };
    QList<TaskMenuProject> withoutArea;
    QSet<QString> offeredAreas;
    for (const TaskMenuArea &area : data.availableAreas)
        offeredAreas.insert(area.id);
    // A project goes to the outer list when its area is not among those offered, so it stays
    // reachable. With areas A and B and projects p1 in A and p2 in C, the menu shows a submenu A
    // holding p1, then a separator and p2. B has no projects and gets no submenu.
    for (const TaskMenuProject &project : data.availableProjects) {
        if (!offeredAreas.contains(project.areaId))
            withoutArea.append(project);
    }
    for (const TaskMenuArea &area : data.availableAreas) {
        QList<TaskMenuProject> group;
        for (const TaskMenuProject &project : data.availableProjects) {
            if (project.areaId == area.id)
                group.append(project);
        }
        if (group.isEmpty())
            continue;
        QMenu *areaMenu = addTaskSubmenu(moveMenu, QStringLiteral("taskMenu.projectArea.") + area.id,
                                        UserText::forControl(area.name),
                                         QStringLiteral("folder"), owner);
        for (const TaskMenuProject &project : group)
            addProject(areaMenu, project, true);
    }
    if (!withoutArea.isEmpty()) {
        moveMenu->addSeparator();
        for (const TaskMenuProject &project : withoutArea)
            addProject(moveMenu, project, false);
    }
}

void addMoveToAreaMenu(QMenu *menu, const TaskMenuData &data, const TaskContextMenuCallbacks &callbacks,
                       QWidget *owner)
{
    QMenu *areaMenu = addTaskSubmenu(menu, QStringLiteral("taskMenu.moveToArea"), L::ContextMenu::moveToArea(),
                                     QStringLiteral("folder"), owner);
    // The current area is marked but not disabled, so choosing it sends the request like any
    // other. Area and project moves differ in command and parameter name but share the taskMoved
    // change type.
    for (const TaskMenuArea &area : data.availableAreas) {
        QAction *entry = addTaskMenuEntry(areaMenu, QStringLiteral("taskMenu.area.") + area.id,
                                          UserText::forControl(area.icon + QLatin1Char(' ') + area.name),
                                          area.id == data.areaId ? QStringLiteral("checkmark") : QString(), owner);
        const QJsonObject params{{QStringLiteral("task_id"), data.id}, {QStringLiteral("area_id"), area.id}};
        QObject::connect(entry, &QAction::triggered, owner, [owner, params, id = data.id, callbacks] {
            sendTaskMenuRequest(owner, QStringLiteral("refile_to_area"), params, GTDChangeType::taskMoved, id,
                                callbacks.onRefresh);
        });
    }
}

void addQuickScheduleMenu(QMenu *menu, const TaskMenuData &data, const TaskContextMenuCallbacks &callbacks,
                          QWidget *owner)
{
    using Q = TaskContextMenu::QuickDate;
    QMenu *quick = addTaskSubmenu(menu, QStringLiteral("taskMenu.quickSchedule"), L::ContextMenu::quickSchedule(),
                                  QStringLiteral("calendar"), owner);
    // One row of the table below. The name becomes the end of the action's object name, and the
    // enum value decides both the day and the field written.
    struct Entry {
        Q which;
        const char *name;
        QString text;
        const char *symbol;
    };
    auto addDate = [&](const Entry &e) {
        QAction *entry = addTaskMenuEntry(quick, QStringLiteral("taskMenu.date.") + QLatin1String(e.name), e.text,
                                          QLatin1String(e.symbol), owner);
        // The Entry is a temporary that is gone once addDate returns, so its enum value is copied
        // into the handler.
        QObject::connect(entry, &QAction::triggered, owner, [owner, which = e.which, id = data.id, callbacks] {
            // The day is taken when the entry is chosen, not when the menu
            // was built.
            const QDate day = TaskContextMenu::quickDate(which, QDateTime::currentDateTime());
            sendTaskMenuRequest(owner, QStringLiteral("update"),
                                TaskContextMenu::dateRequest(id, TaskContextMenu::quickDateField(which), day),
                                GTDChangeType::taskUpdated, id, callbacks.onRefresh);
        });
    };
    // The section an entry stands in has to match quickDateField(): the first four write
    // "scheduled", the two after the next heading write "deadline". Each choice sends one field
    // and leaves the other out of the request.
    quick->addSection(L::ContextMenu::deferStart());
    addDate({Q::today, "today", L::ContextMenu::today(), "sun.max"});
    addDate({Q::tomorrow, "tomorrow", L::ContextMenu::tomorrow(), "sunrise"});
    addDate({Q::plusOneWeek, "plusOneWeek", L::ContextMenu::plusOneWeek(), "calendar.badge.plus"});
    addDate({Q::plusOneMonth, "plusOneMonth", L::ContextMenu::plusOneMonth(), "calendar"});
    quick->addSection(L::ContextMenu::dueDeadline());
    addDate({Q::dueToday, "dueToday", L::ContextMenu::dueToday(), "exclamationmark.circle"});
    addDate({Q::dueInOneWeek, "dueInOneWeek", L::ContextMenu::dueInOneWeek(), "exclamationmark.triangle"});
    quick->addSeparator();
    QAction *clear = addTaskMenuEntry(quick, QStringLiteral("taskMenu.clearSchedule"), L::ContextMenu::clearSchedule(),
                                      QStringLiteral("xmark.circle"), owner, true);
    // Both dates are cleared by one request, so there is a single write, one possible failure
    // message and one refresh.
    QObject::connect(clear, &QAction::triggered, owner, [owner, id = data.id, callbacks] {
        sendTaskMenuRequest(owner, QStringLiteral("update"), TaskContextMenu::clearScheduleRequest(id),
                            GTDChangeType::taskUpdated, id, callbacks.onRefresh);
    });
}

// One entry per link of the title that opens outside Tarsel (web, mail,
// absolute files), named by what the row shows for it.
void addOpenLinkEntries(QMenu *menu, const QString &title, const QWidget *owner)
{
    // The separator waits for the first link that can be opened. A title without such links leaves
    // no stray line at the end of the menu.
    bool first = true;
    for (const QString &target : OrgInlineText::linkTargets(title)) {
        const QUrl url = OrgInlineText::followableUrl(target);
        if (url.isEmpty())
            continue;
        if (first)
            menu->addSeparator();
        first = false;
        QAction *open = addTaskMenuEntry(menu, QStringLiteral("taskMenu.openLink"),
                                         UserText::forControl(L::ContextMenu::openLink(target)),
                                         QStringLiteral("arrow.up.forward.square"), owner);
        // The handler needs nothing from the row, so the menu is its context and the address is
        // held by value.
        QObject::connect(open, &QAction::triggered, menu, [url] { QDesktopServices::openUrl(url); });
    }
}

} // namespace

// Affects menus built from now on. A menu already open keeps the factory it copied when it was
// built. Passing an empty function removes the registration.
void TaskContextMenu::setEditorFactory(EditorFactory factory)
{
    QMutexLocker guard(&g_editorFactoryLock);
    g_editorFactory = std::move(factory);
}

TaskContextMenu::EditorFactory TaskContextMenu::editorFactory()
{
    return currentEditorFactory();
}

bool TaskContextMenu::hasEditorFactory()
{
    return bool(currentEditorFactory());
}

// The owner must not be null, as its window becomes the parent. The box blocks only that window,
// the call returns at once, and the box deletes itself when closed.
void TaskContextMenu::showWriteFailure(QWidget *owner, bool unanswered, const QString &objectName)
{
    const QString title = unanswered ? L::ContextMenu::writeUnansweredTitle() : L::ContextMenu::writeFailedTitle();
    const QString text = unanswered ? L::ContextMenu::writeUnansweredMessage() : L::ContextMenu::writeFailedMessage();
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, owner->window());
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_WindowPropagation);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

QMenu *TaskContextMenu::build(const TaskMenuData &data, const TaskContextMenuCallbacks &callbacks, QWidget *owner)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("taskContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A menu is a window of its own: it takes the row's theme palette.
    menu->setAttribute(Qt::WA_WindowPropagation);

    // 1 Edit: the row's own handler, else the registered editor, else none.
    const EditorFactory factory = currentEditorFactory();
    if (callbacks.onEdit || factory) {
        QAction *edit = addTaskMenuEntry(menu, QStringLiteral("taskMenu.edit"), L::ContextMenu::editTask(),
                                         QStringLiteral("pencil"), owner);
        QObject::connect(edit, &QAction::triggered, owner, [owner, callbacks, factory, id = data.id] {
            // The row's handler takes precedence and is then responsible for its own refresh;
            // onRefresh is passed on only to the editor opened here.
            if (callbacks.onEdit)
                callbacks.onEdit();
            else
                openTaskEditor(owner, factory, id, callbacks.onRefresh);
        });
    }
    // The callback is connected directly as the slot. The test therefore also keeps out an empty
    // std::function, which would throw when the entry is chosen.
    if (callbacks.onBuildProject) {
        QAction *build = addTaskMenuEntry(menu, QStringLiteral("taskMenu.buildProject"),
                                          L::ContextMenu::buildProjectFromTask(), QStringLiteral("folder.badge.plus"),
                                          owner);
        QObject::connect(build, &QAction::triggered, owner, callbacks.onBuildProject);
    }
    menu->addSeparator();

    if (callbacks.onComplete) {
        // Only the label and icon depend on the state. The callback is the same either way and
        // gets no argument, so the row decides which way to switch.
        const bool done = data.state == QLatin1String("DONE");
        QAction *complete = addTaskMenuEntry(
            menu, QStringLiteral("taskMenu.complete"),
            done ? L::ContextMenu::markIncomplete() : L::ContextMenu::markComplete(),
            done ? QStringLiteral("circle") : QStringLiteral("checkmark.circle"), owner);
        QObject::connect(complete, &QAction::triggered, owner, callbacks.onComplete);
    }
    QMenu *stateMenu = addTaskSubmenu(menu, QStringLiteral("taskMenu.changeState"), L::ContextMenu::changeState(),
                                      QStringLiteral("arrow.triangle.2.circlepath"), owner);
    // The task's present state gets the checkmark but stays selectable, and choosing it sends the
    // same update again.
    for (const QString &state : GTDStateStyle::activeStates()) {
        QAction *entry = addTaskMenuEntry(stateMenu, QStringLiteral("taskMenu.state.") + state,
                                          GTDStateStyle::localizedStateName(state),
                                          state == data.state ? QStringLiteral("checkmark") : QString(), owner);
        QObject::connect(entry, &QAction::triggered, owner, [owner, state, id = data.id, callbacks] {
            sendTaskMenuRequest(owner, QStringLiteral("update"), stateRequest(id, state), GTDChangeType::taskUpdated,
                                id, callbacks.onRefresh);
        });
    }
    menu->addSeparator();

    // With nothing to choose from, the submenu is left out rather than shown empty.
    if (!data.availableProjects.isEmpty())
        addMoveToProjectMenu(menu, data, callbacks, owner);
    if (!data.availableAreas.isEmpty())
        addMoveToAreaMenu(menu, data, callbacks, owner);

    QAction *focus = addTaskMenuEntry(menu, QStringLiteral("taskMenu.focus"),
                                      data.isFocus ? L::ContextMenu::removeFocus() : L::ContextMenu::addFocus(),
                                      data.isFocus ? QStringLiteral("star.slash") : QStringLiteral("star"), owner);
    // isFocus is kept from the moment the menu was built, so the request does what the label said
    // even if the task has changed since.
    QObject::connect(focus, &QAction::triggered, owner, [owner, id = data.id, isFocus = data.isFocus, callbacks] {
        sendTaskMenuRequest(owner, QStringLiteral("update"), focusRequest(id, isFocus), GTDChangeType::taskUpdated, id,
                            callbacks.onRefresh);
    });
    if (callbacks.onShowScheduler) {
        QAction *schedule = addTaskMenuEntry(menu, QStringLiteral("taskMenu.schedule"), L::ContextMenu::schedule(),
                                             QStringLiteral("calendar.badge.clock"), owner);
        QObject::connect(schedule, &QAction::triggered, owner, callbacks.onShowScheduler);
    }
    addQuickScheduleMenu(menu, data, callbacks, owner);
    menu->addSeparator();

    QAction *archive = addTaskMenuEntry(menu, QStringLiteral("taskMenu.archive"), L::ContextMenu::archive(),
                                        QStringLiteral("archivebox"), owner);
    // Archiving is sent at once, without a question, and is announced as taskDeleted, while the
    // moves use taskMoved and the other updates taskUpdated.
    QObject::connect(archive, &QAction::triggered, owner, [owner, id = data.id, callbacks] {
        sendTaskMenuRequest(owner, QStringLiteral("archive"), QJsonObject{{QStringLiteral("task_id"), id}},
                            GTDChangeType::taskDeleted, id, callbacks.onRefresh);
    });
    QAction *remove = addTaskMenuEntry(menu, QStringLiteral("taskMenu.delete"), L::ContextMenu::delete_(),
                                       QStringLiteral("trash"), owner, true);
    // Nothing is written yet: this opens the confirmation, which needs the title as well as the
    // id, hence the copy of the whole data.
    QObject::connect(remove, &QAction::triggered, owner,
                     [owner, data, callbacks] { confirmTaskDelete(owner, data, callbacks.onRefresh); });
    menu->addSeparator();

    QAction *editor = addTaskMenuEntry(menu, QStringLiteral("taskMenu.openInEditor"), L::ContextMenu::openInEditor(),
                                       QStringLiteral("terminal"), owner);
    // Only opens the file at the place recorded when the menu was built. It sends no change, so no
    // refresh follows.
    QObject::connect(editor, &QAction::triggered, owner,
                     [file = data.file, line = data.line] { GTDOps::shared().openInEditor(file, line); });
    addOpenLinkEntries(menu, data.title, owner);
    return menu;
}

// Never returns null: with neither projects nor areas the caller gets a menu without entries. Like
// the full menu, it is deleted when closed.
QMenu *TaskContextMenu::buildMoveMenu(const TaskMenuData &data, const TaskContextMenuCallbacks &callbacks,
                                      QWidget *owner)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("taskMoveMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAttribute(Qt::WA_WindowPropagation);
    if (!data.availableProjects.isEmpty())
        addMoveToProjectMenu(menu, data, callbacks, owner);
    if (!data.availableAreas.isEmpty())
        addMoveToAreaMenu(menu, data, callbacks, owner);
    return menu;
}

// Call this once per row. Each call adds another connection, and a right-click would then open one
// menu for each of them.
void TaskContextMenu::attach(QWidget *row, std::function<TaskMenuData()> provide, TaskContextMenuCallbacks callbacks)
{
    // Qt emits customContextMenuRequested only under this policy.
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(row, &QWidget::customContextMenuRequested, row,
                     [row, provide = std::move(provide), callbacks = std::move(callbacks)](const QPoint &at) {
                         // The signal gives the position in the row's coordinates, while popup()
                         // expects screen coordinates. popup() does not wait for a choice, and the
                         // menu frees itself on closing.
                         build(provide(), callbacks, row)->popup(row->mapToGlobal(at));
                     });
}

QDate TaskContextMenu::quickDate(QuickDate which, const QDateTime &now)
{
    // The conversion comes before the date is taken: 23:30 UTC on 31 January is already 1 February
    // for a user one hour ahead of UTC.
    const QDate today = now.toLocalTime().date();
    switch (which) {
    case QuickDate::today:
    case QuickDate::dueToday:
        return today;
    case QuickDate::tomorrow:
        return today.addDays(1);
    case QuickDate::plusOneWeek:
    case QuickDate::dueInOneWeek:
        return today.addDays(7);
    case QuickDate::plusOneMonth:
        // From 31 January this gives 28 February, or 29 February in a leap year.
        return today.addMonths(1);
    }
    // Reached only by a value outside the enum, since each named one returns above.
    return today;
}

QString TaskContextMenu::quickDateField(QuickDate which)
{
    // Anything not listed here counts as "scheduled", so a new deadline choice must be added to
    // this test as well as to quickDate().
    return which == QuickDate::dueToday || which == QuickDate::dueInOneWeek ? QStringLiteral("deadline")
                                                                             : QStringLiteral("scheduled");
}

QJsonObject TaskContextMenu::stateRequest(const QString &taskId, const QString &state)
{
    return {{QStringLiteral("task_id"), taskId}, {QStringLiteral("state"), state}};
}

QJsonObject TaskContextMenu::focusRequest(const QString &taskId, bool isFocus)
{
    // isFocus is the present state, not the wanted one. A focused task sends {"FOCUS": null} and
    // an unfocused one sends {"FOCUS": "t"}.
    const QJsonValue value = isFocus ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("t"));
    return {{QStringLiteral("task_id"), taskId}, {QStringLiteral("props"), QJsonObject{{QStringLiteral("FOCUS"), value}}}};
}

QJsonObject TaskContextMenu::dateRequest(const QString &taskId, const QString &field, const QDate &day)
{
    // The field name becomes the key, as in {"task_id": "a1", "deadline": "2025-03-07"}. The day
    // must be valid, because an invalid QDate turns into an empty string.
    return {{QStringLiteral("task_id"), taskId}, {field, day.toString(Qt::ISODate)}};
}

QJsonObject TaskContextMenu::clearScheduleRequest(const QString &taskId)
{
    // A dash stands where dateRequest() would put a day, for both fields together.
    return {{QStringLiteral("task_id"), taskId}, {QStringLiteral("scheduled"), QStringLiteral("-")},
            {QStringLiteral("deadline"), QStringLiteral("-")}};
}
