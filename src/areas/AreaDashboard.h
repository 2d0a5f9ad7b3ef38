#pragma once

#include "areas/AreaTab.h"
#include "data/AreaInfo.h"

#include <QHash>
#include <QSet>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AreaDashboardViewModel;
class AreaTabButton;
class QLabel;
class QListWidget;
class QScrollArea;
class QStackedWidget;
class QToolButton;
struct DashboardProject;

// The dashboard of one area: a header with the area's name and an edit
// button, a bar of tabs the user can reorder by dragging (the order and the
// chosen tab are stored and shared by every area), and the chosen tab's
// content. It owns the area's dashboard view model, paints from the read
// cache when it is created and then loads; it reloads after a change of GTD
// data. The area edit sheet and the project edit sheet open from here.
class AreaDashboard : public QWidget
{
    Q_OBJECT
public:
    AreaDashboard(const AreaInfo &area, int statsWeeks, QWidget *parent = nullptr);

    const AreaInfo &area() const { return m_area; }
    AreaDashboardViewModel *viewModel() const { return m_viewModel; }
    void setStatsWeeks(int weeks) { m_statsWeeks = weeks; }
    int statsWeeks() const { return m_statsWeeks; }

    QList<AreaTab> orderedTabs() const;
    AreaTab selectedTab() const;
    void selectTab(AreaTab tab);
    void moveTab(AreaTab from, AreaTab to);
    AreaTabButton *tabButton(AreaTab tab) const { return m_buttons.value(tab); }
    QWidget *tabContent(AreaTab tab) const { return m_pages.value(tab); }

    void reload();
    // The sheets; each returns the sheet it opened (tests drive them).
    QWidget *openEditArea();
    QWidget *openEditProject(const DashboardProject &project);
    QWidget *openNewProject();
    QWidget *openNewTask();
    QWidget *openNewCalendarEvent();

Q_SIGNALS:
    // The areas list should reload (after the area was edited); `areaId` is
    // the area's id after the save.
    void areaSaved(const QString &areaId);
    // The areas list should reload (a project or task was added).
    void refreshRequested();

private:
    QWidget *buildHeader();
    void buildTabBar();
    QWidget *buildPage(AreaTab tab);
    void showData();
    void showDelegates();
    QWidget *emptyState(QWidget *page, const QString &symbol, const QString &text, const QString &hint);
    QLabel *statCard(QWidget *page, const QString &title, const QString &symbol, const QColor &color);
    // After a new project or task: the dashboard and the areas list reload.
    void afterCapture();
    QWidget *actionRow(QWidget *page, const QString &name, const QString &text, const QString &symbol,
                       std::function<void()> action);

    AreaInfo m_area;
    int m_statsWeeks;
    AreaDashboardViewModel *m_viewModel;
    std::optional<AreaTab> m_draggedTab;
    QWidget *m_tabBar = nullptr;
    QHash<AreaTab, AreaTabButton *> m_buttons;
    QHash<AreaTab, QWidget *> m_pages;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_velocity = nullptr;
    QLabel *m_events = nullptr;
    QListWidget *m_projects = nullptr;
    QListWidget *m_tasks = nullptr;
    QLabel *m_todayCard = nullptr;
    QLabel *m_thisWeekCard = nullptr;
    QLabel *m_nextWeekCard = nullptr;
    QLabel *m_delegatesTitle = nullptr;
    QWidget *m_delegateRows = nullptr;
    QWidget *m_noDelegates = nullptr;
    QSet<QString> m_expandedDelegates;
    QPointer<QWidget> m_sheet;
};
