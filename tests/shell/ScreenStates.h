#pragma once

// The states the screen tests bring the windows to before they look.

#include "GalleryFixture.h"
#include "ScreenSettle.h"

#include "data/ProjectItem.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "projects/ProjectDetailView.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectsView.h"
#include "projects/ProjectsViewModel.h"
#include "settings/SettingsView.h"
#include "shell/AppDelegate.h"
#include "shell/TarselWindow.h"
#include "tasks/TasksController.h"
#include "tasks/TasksView.h"
#include "tasks/TasksViewModel.h"
#include "universal/UniversalWindow.h"

#include <QTest>
#include <gtest/gtest.h>

#include <optional>

// Opens the fixture tree's launch project on the Projects page of `view`
// (the sidebar's areas expanded first when `expandAreas`) into `detail`, and
// waits until its tasks have loaded. Fails (fatally) when the project or its
// page does not show; call through ASSERT_NO_FATAL_FAILURE.
inline void chooseLaunchProject(MainView *view, bool expandAreas, ProjectDetailView *&detail)
{
    view->select(NavigationItem::Projects);
    auto *projects = GalleryFixture::pageAs<ProjectsView>(view);
    ASSERT_NE(projects, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([projects] { return !projects->viewModel()->projects().isEmpty(); }, 10000));
    std::optional<ProjectItem> launch;
    for (const ProjectItem &project : projects->viewModel()->projects()) {
        if (project.taskId == QLatin1String("proj-launch") || project.id == QLatin1String("proj-launch"))
            launch = project;
    }
    ASSERT_TRUE(launch);
    if (expandAreas && projects->sidebar()->expandedAreas().isEmpty())
        projects->sidebar()->toggleAllAreas();
    projects->selectProject(*launch);
    detail = projects->detailView();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([detail] { return detail->hasLoadedTasks(); }, 10000));
    letLoad(detail);
}

// Opens a window through `delegate` (`open`, then `get`) into `window` (and
// its `View` into `view`). Fails (fatally) when either is missing; call through
// ASSERT_NO_FATAL_FAILURE.
inline void openWindowWith(AppDelegate *delegate, void (AppDelegate::*open)(),
                           TarselWindow *(AppDelegate::*get)() const, TarselWindow *&window)
{
    (delegate->*open)();
    window = (delegate->*get)();
    ASSERT_NE(window, nullptr);
}

template<typename View>
void openWindowWith(AppDelegate *delegate, void (AppDelegate::*open)(), TarselWindow *(AppDelegate::*get)() const,
                    TarselWindow *&window, View *&view)
{
    ASSERT_NO_FATAL_FAILURE(openWindowWith(delegate, open, get, window));
    view = window->findChild<View *>();
    ASSERT_NE(view, nullptr);
}

// The universal window and its view.
inline void openUniversal(AppDelegate *delegate, TarselWindow *&universal, UniversalWindow *&window)
{
    openWindowWith(delegate, &AppDelegate::openUniversalWindow, &AppDelegate::universalWindow, universal, window);
}

// The settings window and its view.
inline void openSettings(AppDelegate *delegate, TarselWindow *&settings, SettingsView *&view)
{
    openWindowWith(delegate, &AppDelegate::openSettings, &AppDelegate::settingsWindow, settings, view);
}

// The Tasks page of `view` as a board, once its tasks have loaded, into
// `tasks`. Fails (fatally) when the page is missing or does not load; call
// through ASSERT_NO_FATAL_FAILURE.
inline void openTasksBoard(MainView *view, TasksView *&tasks)
{
    view->select(NavigationItem::Tasks);
    tasks = GalleryFixture::pageAs<TasksView>(view);
    ASSERT_NE(tasks, nullptr);
    TasksView *page = tasks;
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->viewModel()->isLoading(); }, 10000));
    tasks->controller()->setViewMode(TasksViewMode::kanban);
    letLoad(tasks);
}
