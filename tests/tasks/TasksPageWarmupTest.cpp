#include "data/HalvornClient.h"
#include "support/FakeDaemon.h"
#include "support/GuiThreadStretch.h"
#include "support/TempHome.h"
#include "tasks/TasksPageWarmup.h"
#include "tasks/TasksView.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

QList<TasksView *> tasksPages()
{
    QList<TasksView *> pages;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *page = qobject_cast<TasksView *>(w))
            pages.append(page);
        pages.append(w->findChildren<TasksView *>());
    }
    return pages;
}

// The page made ahead of the first visit is made, laid out and drawn off
// screen and let go: it never shows, never asks halvornd for the tasks, and
// leaves no page behind.
TEST(TasksPageWarmup, MakesAndDrawsAPageOffScreenAndLetsItGo)
{
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    ASSERT_TRUE(tasksPages().isEmpty());

    TasksPageWarmup warmup;
    warmup.start();
    EXPECT_TRUE(tasksPages().isEmpty()) << "the page is made in a turn of its own";
    int turnsWithPage = 0;
    bool shown = false;
    ASSERT_TRUE(GuiThreadStretch::runUntil([&] {
        const QList<TasksView *> pages = tasksPages();
        turnsWithPage += pages.isEmpty() ? 0 : 1;
        for (TasksView *page : pages)
            shown = shown || page->isVisible() || page->testAttribute(Qt::WA_WState_Visible);
        return warmup.isDone();
    }, 20000));
    EXPECT_GE(turnsWithPage, 1);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(tasksPages().isEmpty());
    warmup.start(); // once only
    EXPECT_TRUE(warmup.isDone());
    EXPECT_TRUE(tasksPages().isEmpty());
    ASSERT_TRUE(daemon.barrier());
    EXPECT_TRUE(daemon.requests().isEmpty()) << daemon.requests().value(0).toStdString();
}

} // namespace
