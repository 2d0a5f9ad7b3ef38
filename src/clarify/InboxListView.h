#pragma once

#include "clarify/InboxSelection.h"
#include "data/AreaOption.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ClarifySheet;
class InboxTaskRowDelegate;
class InboxTasksModel;
class NavigationKeyHandler;
class QLabel;
class QListView;
class QStackedWidget;
class QTimer;

// The inbox list: loads the areas, the projects and the unprocessed inbox
// tasks in the background, shows them one row each (a load that got no
// inbox list is said so, never shown as an empty inbox, and tried again a
// few seconds later), keeps a selection that
// the list keys move, opens the clarify sheet on a row, and deletes rows
// (after asking) with Delete or Backspace, a typed count first deleting
// that many rows from the selected one on. Reloads after every gtdDataDidChange, debounced; loads
// carry a generation number, so only the newest load is shown.
class InboxListView : public QWidget
{
    Q_OBJECT
public:
    explicit InboxListView(QWidget *parent = nullptr);

    // Starts a load and returns at once.
    void loadAllData();

    bool isLoading() const { return m_loading; }
    // Whether the last load applied got no inbox list from halvornd: the
    // inbox is not known, and the list says so above the rows it last had.
    bool loadFailed() const { return m_loadFailed; }
    // How many loads have been applied.
    quint64 appliedLoads() const { return m_appliedLoads; }
    const QList<TaskItem> &inboxTasks() const;
    const QList<AreaOption> &areas() const { return m_areas; }
    const QList<ProjectOption> &projects() const { return m_projects; }
    std::optional<int> selectedIndex() const { return m_selection.selectedIndex(); }
    std::optional<TaskItem> selectedTask() const;
    // The task whose clarify sheet is open, and the sheet.
    std::optional<TaskItem> taskToClarify() const { return m_taskToClarify; }
    ClarifySheet *clarifySheet() const { return m_sheet; }
    QListView *listView() const { return m_list; }

    // A list action, as the keys deliver them.
    void handleKeybindingAction(const KeybindingAction &action);
    // Opens the clarify sheet for a task.
    void clarify(const TaskItem &task);

Q_SIGNALS:
    void loadApplied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPages();
    void applyLoad(quint64 generation, const QList<AreaOption> &areas, const QList<ProjectOption> &projects,
                   const std::optional<QList<TaskItem>> &tasks);
    void showCurrentPage();
    void selectionChanged();
    void confirmDelete(int first, int last);
    void showContextMenu(const QPoint &at);
    void restyle();

    InboxSelection m_selection;
    QList<AreaOption> m_areas;
    QList<ProjectOption> m_projects;
    std::optional<TaskItem> m_taskToClarify;
    QPointer<ClarifySheet> m_sheet;
    bool m_loading = true;
    bool m_loadFailed = false;
    quint64 m_generation = 0;
    quint64 m_appliedLoads = 0;

    QStackedWidget *m_stack = nullptr;
    QListView *m_list = nullptr;
    InboxTasksModel *m_model = nullptr;
    InboxTaskRowDelegate *m_delegate = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_loadFailedNotice = nullptr;
    QTimer *m_reloadTimer = nullptr;
    QTimer *m_retryTimer = nullptr;
    NavigationKeyHandler *m_keys = nullptr;
};
