#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct KeybindingAction;
struct TaskItem;
class TasksController;

// The tasks screen's commands: what the keys, the action menu and the
// toolbars do to the tasks under the controller's cursor or in its
// multi-selection. The controller's commands of the same names run these;
// see TasksController for the order the keys walk and what a deletion asks
// first.
class TasksControllerActions
{
public:
    static void handleKeybindingAction(TasksController *controller, const KeybindingAction &action);
    static void moveSelection(TasksController *controller, qint64 delta);
    static void moveToTop(TasksController *controller);
    static void moveToBottom(TasksController *controller);
    static void extendSelection(TasksController *controller, qint64 delta);
    static void deleteWithCount(TasksController *controller, qint64 count);
    static void deleteSelectedTasks(TasksController *controller);
    static void deleteCurrent(TasksController *controller);
    static void yankWithCount(TasksController *controller, qint64 count);
    static void pasteFromClipboard(TasksController *controller);
    static void completeSelected(TasksController *controller);
    static void archiveSelected(TasksController *controller);
    static void toggleFocusSelected(TasksController *controller);
    static void showActionMenu(TasksController *controller);
    static void editSelected(TasksController *controller);
    static void selectAll(TasksController *controller);
    static void clearSelection(TasksController *controller);
    static void changeStateForSelected(TasksController *controller, const QString &state);
    static void toggleFocusForSelected(TasksController *controller);
    static void moveSelectedToProject(TasksController *controller, const std::optional<QString> &projectId);

    // The pieces a pasted text gives: split at every line break, empty
    // pieces dropped, the rest untrimmed.
    static QStringList pasteLines(const QString &text);

private:
    static void deleteTasks(TasksController *controller, const QList<TaskItem> &tasks);
};
