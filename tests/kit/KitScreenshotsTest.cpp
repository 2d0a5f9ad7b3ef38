#include "KitTestSupport.h"

#include "kit/ActionMenuController.h"
#include "kit/ActionMenuOverlay.h"
#include "kit/CollapsibleCard.h"
#include "kit/TaskContextMenu.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/ThemeSettingsTab.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class KitScreenshots : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        Defaults::standard().setValue(ThemeManager::selectedThemeIdKey, QString::fromLatin1(GetParam()));
        manager = std::make_unique<ThemeManager>();
    }
    void TearDown() override
    {
        manager.reset();
        Defaults::resetForTesting();
    }
    QString suffix() const { return QStringLiteral("-") + QLatin1String(GetParam()); }

    TempHome home;
    std::unique_ptr<ThemeManager> manager;
};

TEST_P(KitScreenshots, AppearanceTab)
{
    ThemeAwareView view(new ThemeSettingsTab(manager.get()), manager.get());
    view.resize(520, 880);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    saveScreenshot(&view, QStringLiteral("appearance-tab") + suffix());
}

TEST_P(KitScreenshots, TaskContextMenu)
{
    auto *row = new QLabel("  Call Anna about the offsite");
    ThemeAwareView view(row, manager.get());
    view.resize(360, 40);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TaskMenuData data;
    data.id = "t1";
    data.title = "Call Anna about the offsite";
    data.state = "NEXT";
    data.isFocus = true;
    data.availableAreas = {{"work", "Work", QString::fromUtf8("💼")}};
    data.availableProjects = {{"p1", "Offsite", "work"}};
    TaskContextMenuCallbacks callbacks;
    callbacks.onEdit = [] {};
    callbacks.onComplete = [] {};
    callbacks.onShowScheduler = [] {};
    QMenu *menu = TaskContextMenu::build(data, callbacks, row);
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    saveScreenshot(menu, QStringLiteral("task-context-menu") + suffix());
    QMenu *quick = findMenuAction(menu, "taskMenu.quickSchedule")->menu();
    quick->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quick));
    saveScreenshot(quick, QStringLiteral("task-context-menu-quick-schedule") + suffix());
    quick->close();
    menu->close();
}

TEST_P(KitScreenshots, ActionMenuOverTheTaskList)
{
    auto *list = new QListWidget;
    for (const char *title : {"Write the quarterly report", "Call Anna about the offsite", "Book the train",
                              "Renew the passport", "Order printer toner"})
        list->addItem(QString::fromLatin1(title));
    list->setCurrentRow(1);
    ThemeAwareView view(list, manager.get());
    view.resize(520, 440);
    ActionMenuController controller;
    ActionMenuOverlay overlay(list, &controller);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TaskItem task;
    task.id = "t1";
    task.title = "Call Anna about the offsite";
    task.isFocus = true;
    controller.showTaskMenu(task, TaskMenuCallbacks{});
    QApplication::processEvents();
    saveScreenshot(&view, QStringLiteral("action-menu") + suffix());
}

TEST_P(KitScreenshots, CollapsibleCard)
{
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    auto *more = new QToolButton;
    more->setText("Show all");
    auto *body = new QLabel("09:00  Stand-up\n11:30  Design review\n15:00  Dentist");
    auto *open = new CollapsibleCard("Calendar", "calendar", QColor("#ff9500"), body, more);
    auto *folded = new CollapsibleCard("Stuck Projects", "exclamationmark.triangle", QColor("#ff3b30"),
                                       new QLabel("Garden shed"));
    folded->setExpanded(false);
    layout->addWidget(open);
    layout->addWidget(folded);
    layout->addStretch(1);
    ThemeAwareView view(host, manager.get());
    view.resize(420, 260);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    saveScreenshot(&view, QStringLiteral("collapsible-card") + suffix());
}

INSTANTIATE_TEST_SUITE_P(BothThemes, KitScreenshots, ::testing::Values("tokyo-night", "light"),
                         [](const auto &info) { return std::string(info.param) == "light" ? "light" : "tokyoNight"; });

} // namespace
