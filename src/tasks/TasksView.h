#pragma once

#include "data/GTDAreaModel.h"
#include "data/GTDProjectModel.h"
#include "data/TaskItem.h"

#include <QWidget>

#include <optional>

class MultiSelectToolbar;
class QStackedWidget;
class TaskListKeys;
class TaskListView;
class TasksController;
class TasksFilterBar;
class TasksKanbanBoard;
class TasksStatusBar;
class TasksViewModel;
class WorkspacePicker;

// The tasks screen: the workspace picker, the multi-selection toolbar while
// tasks are selected, the filter bar, the list or the board, and the status
// bar. Each time it is shown it loads the toolbar order, applies its
// creator's initial filters, loads the data and the enabled reminder lists,
// and selects the initial task, scrolling to it once it is loaded.
class TasksView : public QWidget
{
    Q_OBJECT
public:
    explicit TasksView(QWidget *parent = nullptr);

    // Creator settings, read each time the screen is shown.
    void setInitialTaskId(const std::optional<QString> &taskId) { m_initialTaskId = taskId; }
    void setInitialFocusFilter(bool on) { m_initialFocusFilter = on; }
    void setInitialTodayFilter(bool on) { m_initialTodayFilter = on; }
    void setInitialStateFilter(const std::optional<QString> &state) { m_initialStateFilter = state; }
    void setInitialOverdueFilter(bool on) { m_initialOverdueFilter = on; }
    void setShowFilterBar(bool show);

    TasksController *controller() const { return m_controller; }
    TasksViewModel *viewModel() const { return m_viewModel; }
    TaskListView *listView() const { return m_list; }
    // Whether the loading state shows in place of the list or the board.
    bool showsLoading() const;
    // The board, made the first time it is asked for or shown.
    TasksKanbanBoard *board();
    TasksFilterBar *filterBar() const { return m_filterBar; }
    // The strip of the multi-selection, made the first time tasks are
    // selected or it is asked for: most visits select none, and its buttons
    // and menus are a good part of what the page costs to make and show.
    MultiSelectToolbar *multiSelectToolbar();
    TasksStatusBar *statusBar() const { return m_statusBar; }

    // Reads the enabled reminder lists from halvornd's configuration in the
    // background; on failure the set keeps its value.
    void loadEnabledReminderLists();
    // Makes the task the cursor and, once it is loaded and shown, scrolls
    // to it (opening its folded group). A task the filters hide stays the
    // cursor without being shown.
    void revealTask(const QString &taskId);
    // Gives the keys to the list (or the board), on the chosen task or,
    // when none is chosen, the first one shown.
    void focusTasks();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The steps of the constructor, in their order.
    void buildLayout();
    void connectController();
    void addKeys();
    void observeNotifications();

    // Where Tab takes the keys on the page, and what the list shows when
    // it gets them.
    void watchKeys();
    // The list (or the board) after the filter bar's last stop.
    void putKeysAfterFilterBar();
    void onFocusChanged(QWidget *old, QWidget *now);
    // Whether `widget` is where the list's (or the board's) keys go.
    bool takesTheKeys(const QWidget *widget) const;
    // The first control Tab reaches on the page, in reading order.
    QWidget *firstTabStop() const;
    // The list shows it has the keys by its current row: the chosen task,
    // or the first one shown when none is chosen (once the tasks are in).
    void showCurrentRow();

    void appear();
    void onListChanged();
    void logShown();
    void onSelectionChanged();
    void showMode();
    // Shows the loading state, the list or the board.
    void showBody();
    // The board is made when first needed: most visits show the list, and
    // its columns are a good part of what the page costs to make.
    TasksKanbanBoard *ensureBoard();
    // Where the editor's keyboard focus starts: in the title (opened by a
    // key), or in no text field (opened by a click).
    enum class EditorFocus { title, none };
    void openEditor(const QString &taskId, EditorFocus focus);
    QWidget *keyTarget();
    // The action menu's Refile: loads the projects and areas, then shows
    // the move choice under the task.
    void openMoveChoice(const TaskItem &task);
    void showMoveChoice(const TaskItem &task, const QList<GTDProjectModel> &projects,
                        const QList<GTDAreaModel> &areas);
    // Scrolls the list or the board to the cursor's task.
    void revealCursor();
    void settleReveal();
    bool confirmDelete(int count, const QString &title);

    TasksViewModel *m_viewModel;
    TasksController *m_controller;
    WorkspacePicker *m_workspacePicker = nullptr;
    MultiSelectToolbar *m_multiToolbar = nullptr;
    TasksFilterBar *m_filterBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    TaskListView *m_list = nullptr;
    TasksKanbanBoard *m_board = nullptr;
    TasksStatusBar *m_statusBar = nullptr;
    TaskListKeys *m_keys = nullptr;
    std::optional<QString> m_rangeCursor;
    std::optional<QString> m_pendingReveal;
    int m_loadsFinished = 0;
    int m_revealRequestedAtLoad = 0;
    bool m_logShownOnList = false;
    bool m_boardScheduled = false;
    // How the keys last came to the list, seen as they arrived.
    Qt::FocusReason m_keysReason = Qt::NoFocusReason;
    // The keys came to the list before its tasks: the first one shown
    // becomes the current row once they are in.
    bool m_currentRowWanted = false;

    std::optional<QString> m_initialTaskId;
    bool m_initialFocusFilter = false;
    bool m_initialTodayFilter = false;
    std::optional<QString> m_initialStateFilter;
    bool m_initialOverdueFilter = false;
    bool m_showFilterBar = true;
};
