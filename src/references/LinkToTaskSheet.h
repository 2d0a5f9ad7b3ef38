#pragma once

#include "data/GTDReferenceModel.h"
#include "data/GTDTaskModel.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QJsonArray>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class LinkTaskListModel;

// The sheet in which the user links a reference to one of the active tasks
// (NEXT, TODO, WAITING): a search over task titles and project names, one
// row per task with its state symbol, its project and a link symbol when it
// is linked already. Choosing a task emits taskChosen; Cancel and Escape
// close it without a request.
class LinkToTaskSheet : public Sheet
{
    Q_OBJECT
public:
    explicit LinkToTaskSheet(const GTDReferenceModel &reference, QWidget *parent = nullptr);

    // The active tasks of a tasks reply, in reply order.
    static QList<GTDTaskModel> activeTasks(const QJsonArray &rows);
    // The tasks whose title or project name contains the text (any case).
    static QList<GTDTaskModel> filtered(const QList<GTDTaskModel> &tasks, const QString &searchText);
    static QString stateSymbol(const QString &state);
    static QColor stateColor(const QString &state, const QWidget *widget);

    bool isLoading() const { return m_isLoading; }
    QList<GTDTaskModel> shownTasks() const;
    void chooseTask(const QString &taskId);

Q_SIGNALS:
    void taskChosen(const QString &taskId);
    void tasksLoaded();

private:
    // Construction steps, top to bottom. The search icon and the empty
    // page take their colours from the theme of the widget the sheet
    // opens over.
    QWidget *buildReferenceRow();
    QWidget *buildSearch(QWidget *themed);
    QWidget *buildLoadingPage();
    QWidget *buildEmptyPage(QWidget *themed);
    QWidget *buildList();
    void loadTasks();
    void refresh();

    GTDReferenceModel m_reference;
    QList<GTDTaskModel> m_tasks;
    bool m_isLoading = true;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyText = nullptr;
    QListView *m_list = nullptr;
    LinkTaskListModel *m_model = nullptr;
};
