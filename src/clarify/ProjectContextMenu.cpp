/*
 * Builds a project row's context menu and connects its entries to the caller's callbacks or to
 * GTDOps. Focus and archive go straight to runProjectWrite; delete gets there by way of a
 * question. The handlers copy what they need from the menu data, because a write can still be
 * running after the menu has closed and deleted itself.
 */
#include "clarify/ProjectContextMenu.h"

#include "base/L.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/HalvornActionScope.h"
#include "kit/DestructiveQuestion.h"
#include "kit/SymbolIcon.h"
#include "kit/TaskContextMenu.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"

#include <QJsonValue>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {

QAction *addProjectMenuEntry(QMenu *menu, const QString &name, const QString &text, const QString &symbol,
                             const QWidget *owner, bool destructive = false)
{
    // The icon is drawn once, in the owner's theme colours and pixel ratio at this moment. That
    // suits a menu that is built anew for each opening.
    const Theme &theme = ThemeAwareView::themeFor(owner);
    const QColor color = destructive ? theme.statusError() : theme.text();
    const qreal ratio = owner ? owner->devicePixelRatioF() : 1.0;
    QAction *action = menu->addAction(QIcon(SymbolIcon::pixmap(symbol, color, 16, ratio)), text);
    action->setObjectName(name);
    return action;
}

// Runs a write on a worker thread; then, on the main thread and only while
// the row still exists, reports a refusal and refreshes the row.
void runProjectWrite(QWidget *owner, std::function<bool()> write, std::function<void()> onRefresh)
{
    // The worker only carries this guard along; the widget is used in the inner function, on the
    // main thread, where widgets have to be handled. The two functions are moved into the task so
    // that they outlive this call.
    QPointer<QWidget> guard(owner);
    runInBackground([guard, write = std::move(write), onRefresh = std::move(onRefresh)] {
        const HalvornActionScope::Result result = HalvornActionScope::track(write);
        runOnMain(guard, [guard, result, onRefresh] {
            if (!guard)
                return;
            if (!result.ok)
                TaskContextMenu::showWriteFailure(guard, result.unanswered, QStringLiteral("projectMenuWriteFailed"));
            if (onRefresh)
                onRefresh();
        });
    });
}

void confirmProjectDelete(QWidget *owner, const ProjectMenuData &data, std::function<void()> onRefresh)
{
    // The answer comes after this function has returned, and the row may be destroyed in between.
    // In that case the whole delete is dropped, not just its refresh.
    QPointer<QWidget> guard(owner);
    DestructiveQuestion::open(owner,
                              {L::ContextMenu::deleteProject(), L::ContextMenu::deleteConfirmMessage(data.title),
                               QString(), L::ContextMenu::delete_(), QStringLiteral("projectMenuDeleteConfirm")},
                              [guard, id = data.id, onRefresh] {
                                  if (guard)
                                      runProjectWrite(guard, [id] { return GTDOps::shared().deleteTask(id, true); },
                                                      onRefresh);
                              });
}

} // namespace

QJsonObject ProjectContextMenu::focusRequest(const QString &projectId, bool isFocus)
{
    // `isFocus` is the state before the click, so the request carries the opposite: a focused
    // project gets null, an unfocused one "t".
    const QJsonValue value = isFocus ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("t"));
    return {{QStringLiteral("task_id"), projectId},
            {QStringLiteral("props"), QJsonObject{{QStringLiteral("FOCUS"), value}}}};
}

QJsonObject ProjectContextMenu::archiveRequest(const QString &projectId)
{
    return {{QStringLiteral("task_id"), projectId}};
}

qint64 ProjectContextMenu::editorLine(const ProjectMenuData &data)
{
    return data.line.value_or(1);
}

QMenu *ProjectContextMenu::build(const ProjectMenuData &data, const Callbacks &callbacks, QWidget *owner)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("projectContextMenu"));
    // Without this each right click would leave another closed menu behind as a child of `owner`
    // until the row itself goes away.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A menu is a window of its own, and Qt passes a parent's palette and font on to a window only
    // with this attribute.
    menu->setAttribute(Qt::WA_WindowPropagation);

    QAction *edit = addProjectMenuEntry(menu, QStringLiteral("projectMenu.edit"), L::ContextMenu::editProject(),
                                        QStringLiteral("pencil"), owner);
    QObject::connect(edit, &QAction::triggered, owner, [callbacks] {
        // The entry is present even without a callback, and calling an empty std::function would
        // throw.
        if (callbacks.onEdit)
            callbacks.onEdit();
    });
    // The callback is connected directly, with no check at the time of the click, so the entry may
    // exist only when there is something to call.
    if (callbacks.onShowScheduler) {
        QAction *schedule = addProjectMenuEntry(menu, QStringLiteral("projectMenu.schedule"),
                                                L::ContextMenu::schedule(), QStringLiteral("calendar"), owner);
        QObject::connect(schedule, &QAction::triggered, owner, callbacks.onShowScheduler);
    }
    menu->addSeparator();

    QAction *focus = addProjectMenuEntry(menu, QStringLiteral("projectMenu.focus"),
                                         data.isFocus ? L::ContextMenu::removeFocus() : L::ContextMenu::addFocus(),
                                         data.isFocus ? QStringLiteral("star.slash") : QStringLiteral("star"), owner);
    // The focus flag is the one the menu was built with, so the request matches the label the user
    // clicked even if the row has changed since. `owner` is also the connection's context, which
    // drops the handler when the row is destroyed.
    QObject::connect(focus, &QAction::triggered, owner, [owner, id = data.id, isFocus = data.isFocus, callbacks] {
        const QJsonObject request = focusRequest(id, isFocus);
        runProjectWrite(
            owner,
            [request, id] {
                return GTDOps::shared().sendTaskRequest(
                    QStringLiteral("update"), request,
                    GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, id, std::nullopt});
            },
            callbacks.onRefresh);
    });
    QAction *archive = addProjectMenuEntry(menu, QStringLiteral("projectMenu.archive"), L::ContextMenu::archive(),
                                           QStringLiteral("archivebox"), owner);
    QObject::connect(archive, &QAction::triggered, owner, [owner, id = data.id, callbacks] {
        runProjectWrite(
            owner,
            [id] {
                // Archiving is announced as projectDeleted, whereas the focus change above is
                // announced as projectUpdated.
                return GTDOps::shared().sendTaskRequest(
                    QStringLiteral("archive"), archiveRequest(id),
                    GTDChangeInfo{GTDChangeType::projectDeleted, std::nullopt, id, std::nullopt});
            },
            callbacks.onRefresh);
    });
    menu->addSeparator();

    QAction *remove = addProjectMenuEntry(menu, QStringLiteral("projectMenu.delete"), L::ContextMenu::delete_(),
                                          QStringLiteral("trash"), owner, true);
    // The data is copied whole because the question needs the title and the write needs the id.
    QObject::connect(remove, &QAction::triggered, owner,
                     [owner, data, callbacks] { confirmProjectDelete(owner, data, callbacks.onRefresh); });
    menu->addSeparator();

    QAction *editor = addProjectMenuEntry(menu, QStringLiteral("projectMenu.openInEditor"),
                                          L::ContextMenu::openInEditor(), QStringLiteral("terminal"), owner);
    QObject::connect(editor, &QAction::triggered, owner, [data] {
        // A project without a file still shows the entry, but choosing it does nothing.
        if (data.file)
            GTDOps::shared().openInEditor(*data.file, editorLine(data));
    });
    return menu;
}

// Makes `row` the owner of each menu and the context of the connection, so both end with it. Call
// it once per row: a second call adds a second connection, and one right click would then open two
// menus.
void ProjectContextMenu::attach(QWidget *row, std::function<ProjectMenuData()> provide, Callbacks callbacks)
{
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(row, &QWidget::customContextMenuRequested, row,
                     [row, provide = std::move(provide), callbacks = std::move(callbacks)](const QPoint &at) {
                         // `provide` runs at each click, so the menu reflects the project as it is
                         // then. The position arrives in the row's coordinates while popup() wants
                         // screen ones. popup() returns at once, which is why the menu has to
                         // delete itself.
                         build(provide(), callbacks, row)->popup(row->mapToGlobal(at));
                     });
}
