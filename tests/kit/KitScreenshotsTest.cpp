/*
 * Shows parts of the kit in real windows under each of two themes, saves pictures of them and
 * checks the texts and colours found there. The fixture stores the theme id given as the test
 * parameter, then creates the manager that the views take their theme from. Each test puts its
 * widget in a ThemeAwareView, shows it and waits until the window is exposed, since a picture
 * taken earlier could miss what is not yet painted. Expected colours are asked of the same manager
 * through theme() or of the shown palette, so none is written out in the tests.
 */
#include "KitTestSupport.h"

#include "base/L.h"
#include "kit/ActionMenuController.h"
#include "kit/ActionMenuItem.h"
#include "kit/ActionMenuOverlay.h"
#include "kit/CollapsibleCard.h"
#include "kit/GTDActionMenuView.h"
#include "kit/Theme.h"
#include "kit/TaskContextMenu.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/ThemeSettingsTab.h"
#include "platform/Defaults.h"
#include "support/SavedPicture.h"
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
        // Defaults is reached through static calls and can outlive a fixture, so values left by an
        // earlier test are dropped before the theme id is written.
        Defaults::resetForTesting();
        // The id has to be stored before the manager is created, so that the manager starts out
        // with this theme; theme() checks that it did.
        Defaults::standard().setValue(ThemeManager::selectedThemeIdKey, QString::fromLatin1(GetParam()));
        manager = std::make_unique<ThemeManager>();
    }
    void TearDown() override
    {
        // The manager goes first, so that it does not outlive the settings it was created from.
        manager.reset();
        Defaults::resetForTesting();
    }
    // Gives each theme its own picture: "appearance-tab" becomes "appearance-tab-light" in one run
    // and "appearance-tab-tokyo-night" in the other, so neither overwrites the other.
    QString suffix() const { return QStringLiteral("-") + QLatin1String(GetParam()); }
    // The picture saved for people to look at, read back for the test.
    SavedPicture picture(QWidget *widget, const QString &name) const
    {
        // Delivers layout and paint events that are still queued, so that the picture shows the
        // widget's latest state.
        QApplication::processEvents();
        SavedPicture shot(widget, QStringLiteral(TARSEL_SCREENSHOT_DIR), name + suffix());
        // EXPECT is used because this method returns a value; the ASSERT macros return without one
        // and compile only in void functions.
        EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
        return shot;
    }
    const Theme &theme() const
    {
        const Theme &current = *manager->currentTheme();
        EXPECT_EQ(current.id(), QLatin1String(GetParam()));
        return current;
    }
    // The colour at a point of a widget is this theme colour, on the side
    // of the theme's scheme (light or dark).
    void expectSurface(const SavedPicture &shot, const QWidget *widget, QPoint at, const QColor &expected) const
    {
        const QColor shown = shot.colorAt(widget, at);
        EXPECT_TRUE(SavedPicture::near(shown, expected)) << shown.name().toStdString() << " for "
                                                         << expected.name().toStdString();
        // A second check beside the tolerance of near(): the colour must also fall on the right
        // half of the lightness range 0 to 1. A shown lightness of 0.9 passes for the light scheme
        // and fails for a dark one.
        EXPECT_EQ(shown.lightnessF() > 0.5, theme().colorScheme() == Theme::ColorScheme::Light) << shown.name().toStdString();
    }

    // Declared before the manager and built before SetUp runs, so the temporary home is there when
    // the settings are first used, and it is removed only after the manager is gone.
    TempHome home;
    std::unique_ptr<ThemeManager> manager;
};

TEST_P(KitScreenshots, AppearanceTab)
{
    auto *tab = new ThemeSettingsTab(manager.get());
    ThemeAwareView view(tab, manager.get());
    view.resize(520, 880);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const SavedPicture shot = picture(&view, QStringLiteral("appearance-tab"));
    const QStringList texts = shot.textsIn();
    const std::string drawn = texts.join(" | ").toStdString();
    namespace A = L::Appearance;
    for (const QString &text : {A::title(), A::chooseTheme(), A::theme(), A::colorTheme(), A::appliesImmediately(), A::preview()})
        EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " not in " << drawn;
    // Every theme is offered by its name, and the one shown is the one chosen.
    for (const Theme *available : manager->availableThemes())
        EXPECT_TRUE(texts.contains(available->name())) << available->name().toStdString() << " not in " << drawn;
    EXPECT_EQ(tab->selectedThemeId(), QLatin1String(GetParam()));
    EXPECT_EQ(shot.inkOf(A::title()), theme().text()) << shot.inkOf(A::title()).name().toStdString();
    // A point close to the bottom left corner, in the tab's own coordinates: a tab 880 high is
    // read at (4, 876).
    expectSurface(shot, tab, QPoint(4, tab->height() - 4), theme().background());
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
    // Goes with the removeFocus entry expected below.
    data.isFocus = true;
    data.availableAreas = {{"work", "Work", QString::fromUtf8("💼")}};
    data.availableProjects = {{"p1", "Offsite", "work"}};
    TaskContextMenuCallbacks callbacks;
    callbacks.onEdit = [] {};
    callbacks.onComplete = [] {};
    callbacks.onShowScheduler = [] {};
    QMenu *menu = TaskContextMenu::build(data, callbacks, row);
    // popup() returns at once, while exec() would block here until the menu was closed.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // Each entry of a menu is drawn with its text in the theme's text colour
    // on the theme's surface, and the entries offered read as they should.
    const auto expectEntriesDrawn = [&](QMenu *shown, const QString &name, const QStringList &offered) {
        const SavedPicture shot = picture(shown, name);
        const QStringList texts = shot.textsIn();
        for (const QString &label : offered)
            EXPECT_TRUE(texts.contains(label)) << label.toStdString() << " not in " << texts.join(" | ").toStdString();
        int entries = 0;
        for (const QAction *action : shown->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            ++entries;
            // Mnemonic marks are not drawn, so "&Edit" has to be looked for as "Edit". The removal
            // works on a copy and leaves the action unchanged.
            const QString label = QString(action->text()).remove(u'&');
            EXPECT_TRUE(texts.contains(label)) << label.toStdString() << " not in " << texts.join(" | ").toStdString();
            // Disabled entries must still show their text, but their ink is not compared, because
            // a style draws them in another colour.
            if (action->isEnabled()) {
                EXPECT_EQ(shot.inkOf(label), theme().text()) << label.toStdString();
            }
        }
        // Keeps the loop from passing without having checked anything, as it would for a menu with
        // no visible entries.
        EXPECT_GE(entries, 3);
        // Done in two steps: the drawn surface must match the menu's own palette, and that palette
        // must match the theme. A failure then tells whether the painting or the palette is off.
        expectSurface(shot, shown, QPoint(shown->width() / 2, 2), shown->palette().color(QPalette::Window));
        EXPECT_TRUE(SavedPicture::near(shown->palette().color(QPalette::Window), theme().background()))
            << shown->palette().color(QPalette::Window).name().toStdString();
    };
    namespace M = L::ContextMenu;
    expectEntriesDrawn(menu, QStringLiteral("task-context-menu"),
                       {M::editTask(), M::markComplete(), M::changeState(), M::moveToProject(), M::moveToArea(),
                        M::removeFocus(), M::schedule(), M::quickSchedule(), M::archive(), M::delete_(),
                        M::openInEditor()});
    EXPECT_TRUE(menuTexts(menu).contains(L::ContextMenu::moveToArea()));
    // The lookup goes by object name, so it does not depend on the entry's wording. The submenu is
    // then opened by itself and checked by the same lambda.
    QMenu *quick = findMenuAction(menu, "taskMenu.quickSchedule")->menu();
    quick->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quick));
    expectEntriesDrawn(quick, QStringLiteral("task-context-menu-quick-schedule"),
                       {M::today(), M::tomorrow(), M::plusOneWeek(), M::plusOneMonth(), M::dueToday(),
                        M::dueInOneWeek(), M::clearSchedule()});
    quick->close();
    menu->close();
}

TEST_P(KitScreenshots, ActionMenuOverTheTaskList)
{
    auto *list = new QListWidget;
    for (const char *title : {"Write the quarterly report", "Call Anna about the offsite", "Book the train",
                              "Renew the passport", "Order printer toner"})
        list->addItem(QString::fromLatin1(title));
    // Row 1 is the second item and has the same title as the task below, so that title can appear
    // twice in the picture.
    list->setCurrentRow(1);
    ThemeAwareView view(list, manager.get());
    view.resize(520, 440);
    ActionMenuController controller;
    // Declared last, so it is destroyed before the controller and the view that holds the list,
    // both of which it was given.
    ActionMenuOverlay overlay(list, &controller);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TaskItem task;
    task.id = "t1";
    task.title = "Call Anna about the offsite";
    task.isFocus = true;
    controller.showTaskMenu(task, TaskMenuCallbacks{});
    QApplication::processEvents();
    auto *menu = view.findChild<GTDActionMenuView *>();
    ASSERT_NE(menu, nullptr);
    // The null check above must come first, since this condition uses the pointer. The wait covers
    // rows that are filled in after the view exists, and gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible() && !menu->rows().isEmpty(); }, 5000));
    const SavedPicture shot = picture(&view, QStringLiteral("action-menu"));
    // The menu names the task in its header, in the theme's secondary text
    // colour, and draws each of its rows' titles on its own surface, the
    // theme's secondary background; the list under it is dimmed, not hidden.
    const QStringList onMenu = shot.textsOn(menu);
    const std::string drawn = onMenu.join(" | ").toStdString();
    EXPECT_EQ(menu->headerTitle(), task.title);
    EXPECT_TRUE(onMenu.contains(task.title)) << drawn;
    const auto *header = menu->findChild<QLabel *>(QStringLiteral("actionMenuHeader"));
    ASSERT_NE(header, nullptr);
    // The search is limited to the header's rectangle, because the list under the menu holds the
    // same title in another place and could supply the wrong ink.
    const QColor headerInk = shot.inkOf(task.title, shot.rectOf(header));
    EXPECT_EQ(headerInk, theme().textSecondary()) << headerInk.name().toStdString();
    ASSERT_GE(menu->rows().size(), 3);
    for (const ActionMenuItem *row : menu->rows()) {
        EXPECT_TRUE(shot.textsOn(row).contains(row->entry().title)) << row->entry().title.toStdString() << " not in " << drawn;
        // Destructive rows are checked for their title only; the plain text colour is not demanded
        // of them.
        if (!row->entry().isDestructive) {
            EXPECT_EQ(shot.inkOf(row->entry().title), theme().text()) << row->entry().title.toStdString();
        }
    }
    // Item views paint their items on the viewport, so the texts are looked up there and not on
    // the list itself.
    EXPECT_TRUE(shot.textsOn(list->viewport()).contains(QStringLiteral("Book the train")));
    expectSurface(shot, menu, QPoint(menu->width() / 2, menu->height() - 3), theme().backgroundSecondary());
}

TEST_P(KitScreenshots, CollapsibleCard)
{
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    auto *more = new QToolButton;
    more->setText("Show all");
    // Each line of the label counts as a text of its own, so this body adds three entries to the
    // list expected of the open card.
    auto *body = new QLabel("09:00  Stand-up\n11:30  Design review\n15:00  Dentist");
    auto *open = new CollapsibleCard("Calendar", "calendar", QColor("#ff9500"), body, more);
    auto *folded = new CollapsibleCard("Stuck Projects", "exclamationmark.triangle", QColor("#ff3b30"),
                                       new QLabel("Garden shed"));
    folded->setExpanded(false);
    layout->addWidget(open);
    layout->addWidget(folded);
    // The stretch takes up the spare height, which leaves bare host background in the bottom right
    // corner for the last check to read.
    layout->addStretch(1);
    ThemeAwareView view(host, manager.get());
    view.resize(420, 260);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const SavedPicture shot = picture(&view, QStringLiteral("collapsible-card"));
    // Both titles are drawn in the theme's text colour; the open card shows
    // its body and its trailing button, the folded one neither.
    EXPECT_EQ(shot.textsOn(open), (QStringList{"Calendar", "Show all", "09:00  Stand-up", "11:30  Design review", "15:00  Dentist"}))
        << shot.textsOn(open).join(" | ").toStdString();
    EXPECT_EQ(shot.textsOn(folded), QStringList{"Stuck Projects"}) << shot.textsOn(folded).join(" | ").toStdString();
    for (const char *title : {"Calendar", "Stuck Projects"})
        EXPECT_EQ(shot.inkOf(QString::fromLatin1(title)), theme().text()) << title;
    expectSurface(shot, host, QPoint(host->width() - 3, host->height() - 3), theme().background());
}

// GoogleTest allows only letters, digits and underscores in these names, so the hyphen of
// "tokyo-night" has to go. The id is wrapped in std::string because comparing two char pointers
// would compare addresses. A third id would also be named tokyoNight here, and duplicate names are
// rejected, so the lambda must grow with the list.
INSTANTIATE_TEST_SUITE_P(BothThemes, KitScreenshots, ::testing::Values("tokyo-night", "light"),
                         [](const auto &info) { return std::string(info.param) == "light" ? "light" : "tokyoNight"; });

} // namespace
