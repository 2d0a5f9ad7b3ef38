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
class AreaProjectsPane;
class AreaStandaloneList;
class GTDQuickCapture;
class AreaTabButton;
class AreaVelocityBars;
class CollapsibleCard;
class CompactCalendarView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class VelocityStat;
struct DashboardProject;
struct DashboardTask;

// The dashboard of one area: a header with the area's icon, name,
// description and linked calendars and its buttons (new calendar event,
// focus, edit), a bar of tabs the user can reorder by dragging (the order
// and the chosen tab are stored and shared by every area), and the chosen
// tab's content: the overview (velocity and count cards), the calendar
// weeks, the projects with their tasks, the standalone tasks, the
// references and the delegates. It owns the area's dashboard view model,
// paints from the read cache when it is created and then loads; it reloads
// after a change of GTD data.
class AreaDashboard : public QWidget
{
    Q_OBJECT
public:
    AreaDashboard(const AreaInfo &area, int statsWeeks, QWidget *parent = nullptr);

    const AreaInfo &area() const { return m_area; }
    // The same area reloaded (its focus may have changed).
    void setArea(const AreaInfo &area);
    AreaDashboardViewModel *viewModel() const { return m_viewModel; }
    AreaProjectsPane *projectsPane() const { return m_projectsPane; }
    AreaStandaloneList *standaloneList() const { return m_standalone; }
    CompactCalendarView *calendarView() const { return m_calendar; }
    CollapsibleCard *velocitySection() const { return m_velocitySection; }
    void setStatsWeeks(int weeks) { m_statsWeeks = weeks; }
    int statsWeeks() const { return m_statsWeeks; }

    QList<AreaTab> orderedTabs() const;
    AreaTab selectedTab() const;
    void selectTab(AreaTab tab);
    void moveTab(AreaTab from, AreaTab to);
    AreaTabButton *tabButton(AreaTab tab) const { return m_buttons.value(tab); }
    QWidget *tabContent(AreaTab tab) const { return m_pages.value(tab); }

    void reload();
    // Flips the area's focus in the configuration; the areas list reloads.
    void toggleFocus();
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
    // The areas list should reload (a project or task was added, the focus
    // changed, a project was completed).
    void refreshRequested();

protected:
    // A theme change redraws the delegate rows in the new colours.
    void changeEvent(QEvent *event) override;

private:
    friend class AreaDashboardPages; // builds the tab pages into the members below
    QWidget *buildHeader();
    void updateHeader();
    void buildTabBar();
    void showData();
    void showDelegates();
    void loadMoveTargets();
    // After a new project or task: the dashboard and the areas list reload.
    void afterCapture();

    AreaInfo m_area;
    int m_statsWeeks;
    AreaDashboardViewModel *m_viewModel;
    std::optional<AreaTab> m_draggedTab;
    QWidget *m_tabBar = nullptr;
    QHash<AreaTab, AreaTabButton *> m_buttons;
    QHash<AreaTab, QWidget *> m_pages;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_star = nullptr;
    QToolButton *m_focusButton = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_loadError = nullptr;
    CollapsibleCard *m_velocitySection = nullptr;
    VelocityStat *m_completed = nullptr;
    VelocityStat *m_thisWeek = nullptr;
    VelocityStat *m_average = nullptr;
    AreaVelocityBars *m_bars = nullptr;
    QLabel *m_projectsCard = nullptr;
    QLabel *m_tasksCard = nullptr;
    QLabel *m_delegatesCard = nullptr;
    CompactCalendarView *m_calendar = nullptr;
    QLabel *m_projectsTitle = nullptr;
    AreaProjectsPane *m_projectsPane = nullptr;
    QLabel *m_noProjects = nullptr;
    QLabel *m_tasksTitle = nullptr;
    AreaStandaloneList *m_standalone = nullptr;
    GTDQuickCapture *m_standaloneCapture = nullptr;
    // A task the standalone capture made while it had the keys: the list
    // takes the keys with it current once a load shows it.
    QString m_keysToTask;
    QLabel *m_todayCard = nullptr;
    QLabel *m_thisWeekCard = nullptr;
    QLabel *m_nextWeekCard = nullptr;
    QLabel *m_delegatesTitle = nullptr;
    QWidget *m_delegateRows = nullptr;
    QWidget *m_noDelegates = nullptr;
    QSet<QString> m_expandedDelegates;
    QString m_unfoldingDelegate; // opened by a click: its list unfolds when shown
    bool m_loadingMoveTargets = false;
    QPointer<QWidget> m_sheet;
};
