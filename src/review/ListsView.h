#pragma once

#include "review/GTDListType.h"
#include "review/ListsTaskPreset.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class ListsSidebarModel;
class ListsViewModel;
class QLabel;
class QLayout;
class QListView;
class QStackedWidget;
class QToolButton;

// The main window's Lists page: a sidebar of the eight GTD lists with their
// counts and the totals, and beside it the chosen list, shown by the tasks
// screen, the projects screen or the agenda with that list's preset. On
// arrival it opens the list another part of the application asked for
// (AppState's target list), else the initial list. The counts follow every
// change halvornd announces.
class ListsView : public QWidget
{
    Q_OBJECT
public:
    // The tasks and projects screens sit beside this library; the
    // application hands their factories in at start-up. Without one, the
    // list says its screen is not available.
    using TasksFactory = std::function<QWidget *(const ListsTaskPreset &preset)>;
    using ProjectsFactory = std::function<QWidget *(bool onlyStuck)>;
    static void setTasksFactory(TasksFactory factory);
    static void setProjectsFactory(ProjectsFactory factory);
    // The preset each tasks list opens with.
    static ListsTaskPreset presetFor(GTDListType type);

    explicit ListsView(std::optional<GTDListType> initialList = std::nullopt, AppState *appState = nullptr,
                       QWidget *parent = nullptr);

    ListsViewModel *viewModel() const { return m_viewModel; }
    std::optional<GTDListType> selectedList() const { return m_selected; }
    void selectList(GTDListType type);
    // What the content area shows now (the empty state when no list is chosen).
    QWidget *content() const;
    void applyInitialFilter();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Construction steps, in the order the constructor runs them.
    QWidget *buildSidebar(QWidget *parent);
    QLayout *buildTotals(QWidget *left);
    void buildContentArea(QWidget *parent);
    void connectSignals();
    QWidget *listContent(GTDListType type);
    void refreshCounts();
    void restyle();

    ListsViewModel *m_viewModel = nullptr;
    QPointer<AppState> m_appState;
    std::optional<GTDListType> m_initialList;
    std::optional<GTDListType> m_selected;
    ListsSidebarModel *m_sidebar = nullptr;
    QListView *m_sidebarView = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_refresh = nullptr;
    QLabel *m_totalValue = nullptr;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_doneValue = nullptr;
    QLabel *m_doneLabel = nullptr;
    QStackedWidget *m_contentStack = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyLine = nullptr;
    QWidget *m_content = nullptr;
};
