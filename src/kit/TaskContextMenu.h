#pragma once

#include "kit/TaskContextMenuCallbacks.h"
#include "kit/TaskMenuData.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>

#include <functional>

class QDialog;
class QMenu;
class QWidget;

// The right-click menu of task rows and cards: edit, build a project,
// complete, change state, move to a project or an area, focus, schedule,
// quick dates, archive, delete and open in the terminal editor.
//
// Changes go to halvornd through GTDOps on a worker thread (the read cache is
// emptied and gtdDataDidChange posted on success); afterwards the row's
// onRefresh runs on the main thread, and a change halvornd did not take shows
// a message on the row's window. "Delete" asks before it deletes for good.
class TaskContextMenu
{
public:
    // Builds the task editor dialog for a task id, parented to the given
    // window; the menu opens it window-modal and refreshes the row when it is
    // accepted. Registered by the task editor; until then, rows that do not
    // handle editing themselves show no "Edit Task" entry.
    using EditorFactory = std::function<QDialog *(const QString &taskId, QWidget *parent)>;
    static void setEditorFactory(EditorFactory factory);
    static bool hasEditorFactory();
    // The registered factory (empty when none), for screens that open the
    // editor themselves.
    static EditorFactory editorFactory();

    // The menu for one task, as a child of `owner` (the row); it acts on a
    // copy of `data`. The caller shows it (popup/exec); it deletes itself
    // when closed.
    static QMenu *build(const TaskMenuData &data, const TaskContextMenuCallbacks &callbacks, QWidget *owner);
    // The message of a row or menu write that failed, named `objectName`: a
    // refusal says the change was not made; no answer (`unanswered`), that
    // it may still be made and that doing it again will not make it twice.
    static void showWriteFailure(QWidget *owner, bool unanswered, const QString &objectName);
    // Just the menu's "Move to Project" and "Move to Area" choices, for the
    // action menu's Refile; the same requests as the full menu.
    static QMenu *buildMoveMenu(const TaskMenuData &data, const TaskContextMenuCallbacks &callbacks, QWidget *owner);
    // Right-clicking `row` opens the menu for the data `provide` gives at that
    // moment.
    static void attach(QWidget *row, std::function<TaskMenuData()> provide, TaskContextMenuCallbacks callbacks);

    enum class QuickDate { today, tomorrow, plusOneWeek, plusOneMonth, dueToday, dueInOneWeek };
    // The day a quick-schedule entry writes, counted from `now` in local time
    // on the ISO calendar (a month later clamps to the month's last day).
    static QDate quickDate(QuickDate which, const QDateTime &now);
    // The member a quick-schedule entry sets: "scheduled" or "deadline".
    static QString quickDateField(QuickDate which);

    // The requests, exactly as sent (module "gtd").
    static QJsonObject stateRequest(const QString &taskId, const QString &state);
    static QJsonObject focusRequest(const QString &taskId, bool isFocus);
    static QJsonObject dateRequest(const QString &taskId, const QString &field, const QDate &day);
    static QJsonObject clearScheduleRequest(const QString &taskId);
};
