/*
 * Checks the navigation tabs: the items' ids, the stored layout mode, the file with the tab order,
 * the badges and the bar that shows the tabs. The order tests go from JSON through TabOrderStore
 * to a list of ids, and through reorder() back to the exact bytes of the file. In the drag test a
 * drop runs from a button to the store and its file, and returns as a rebuild of the bar. The
 * overflow test shows real windows, lets the layout settle and compares the tabs' positions, the
 * drawn pixels and the menu with one another.
 */
#include "home/AppState.h"
#include "home/LayoutMode.h"
#include "home/NavigationBadges.h"
#include "home/NavigationItem.h"
#include "home/NavigationTabBar.h"
#include "home/TabOrderStore.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Turns the items back into ids, the spelling used in the file, so that results compare directly
// with the tables below. An item listed twice appears twice.
QStringList order(const TabOrderStore &store)
{
    QStringList ids;
    for (NavigationItem item : store.tabOrder())
        ids.append(Navigation::id(item));
    return ids;
}

// Thirteen of the fourteen items. "Drop Test" is missing because it has a tab only when the file
// lists it.
const QStringList defaultIds{"Home",       "Inbox",  "Areas", "Tasks",   "Projects", "Delegates", "Lists",
                             "References", "Search", "Focus", "Archive", "Capture",  "Settings"};

// An id matches only with the same case and spaces. The order file stores these texts, so changing
// one would make existing files lose that tab's place.
TEST(NavigationItems, RawValuesMatchExactly)
{
    EXPECT_EQ(Navigation::allItems().size(), 14);
    EXPECT_EQ(Navigation::fromId("Drop Test"), NavigationItem::DropTest);
    EXPECT_FALSE(Navigation::fromId("DropTest").has_value());
    EXPECT_FALSE(Navigation::fromId("drop test").has_value());
    EXPECT_FALSE(Navigation::fromId("home").has_value());
    EXPECT_EQ(Navigation::fromId("Search"), NavigationItem::Search);
    EXPECT_EQ(Navigation::title(NavigationItem::DropTest), QStringLiteral("Drop Test"));
    EXPECT_EQ(Navigation::icon(NavigationItem::Capture), QStringLiteral("plus.circle.fill"));
    for (NavigationItem item : Navigation::allItems())
        EXPECT_EQ(Navigation::fromId(Navigation::id(item)), item);
}

TEST(LayoutModes, StoredValueReadsAsSidebarUnlessARawValue)
{
    TempHome home;
    Defaults::resetForTesting();
    struct Case
    {
        std::optional<QString> stored;
        LayoutMode expected;
    };
    // The stored text is the mode's raw value, so "Compact" selects CompactHorizontal while the
    // enumerator's own spelling does not. Unknown texts and wrong case fall back to the sidebar.
    const Case cases[] = {
        {std::nullopt, LayoutMode::Sidebar},     {"compactHorizontal", LayoutMode::Sidebar},
        {"Compact", LayoutMode::CompactHorizontal}, {"top tabs", LayoutMode::Sidebar},
        {"Top Tabs", LayoutMode::TopTabs},       {"Bottom Tabs", LayoutMode::BottomTabs},
    };
    for (const Case &c : cases) {
        // An empty QVariant stands for a preference that was never stored.
        Defaults::standard().setValue(Layout::preferenceKey, c.stored ? QVariant(*c.stored) : QVariant());
        EXPECT_EQ(Layout::stored(), c.expected) << c.stored.value_or("<none>").toStdString();
    }
    // There is no fixture to tidy up here, so the last layout written must be dropped before
    // another test reads the defaults.
    Defaults::resetForTesting();
}

TEST(TabOrderFile, ReadingCasesTable)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> file;
        QStringList expected;
    };
    // Listed tabs come first in the file's order; the missing ones follow in their default order.
    QStringList focusHome{"Focus", "Home", "Inbox", "Areas", "Tasks", "Projects", "Delegates",
                          "Lists", "References", "Search", "Archive", "Capture", "Settings"};
    QStringList dropTest = defaultIds;
    // The file names Home, Inbox and Drop Test, which puts Drop Test at index 2, before the
    // remaining defaults.
    dropTest.insert(2, "Drop Test");
    // A repeated id is kept, not merged: two Inbox tabs and the twelve other defaults make
    // fourteen.
    QStringList twice{"Inbox", "Inbox"};
    for (const QString &id : defaultIds) {
        if (id != "Inbox")
            twice.append(id);
    }
    // Skipped ids leave the rest of the list in force: of "drop test", "Nowhere" and "Home" only
    // Home remains, and the others fill up behind it. A file that is not a JSON array counts as no
    // order at all.
    const Case cases[] = {
        {"no file", std::nullopt, defaultIds},
        {"empty array", "[]", defaultIds},
        {"focus and home", R"(["Focus","Home"])", focusHome},
        {"drop test listed", R"(["Home","Inbox","Drop Test"])", dropTest},
        {"unknown and wrong-case ids skipped", R"(["drop test","Nowhere","Home"])", defaultIds},
        {"an item twice", R"(["Inbox","Inbox"])", twice},
        {"an object", R"({"order":["Home"]})", defaultIds},
        {"not json", "Home,Inbox", defaultIds},
    };
    for (const Case &c : cases) {
        // Each case gets a home of its own, so no file from the case before can be read or
        // mistaken for one written by loading.
        TempHome home;
        const QString path = home.filePath(".config/halvorn/tab-order.json");
        if (c.file) {
            ASSERT_TRUE(home.writeFile(".config/halvorn/tab-order.json", *c.file));
        }
        TabOrderStore store(path);
        EXPECT_EQ(order(store), c.expected) << c.name;
        // Loading never writes the file.
        EXPECT_EQ(QFile::exists(path), c.file.has_value()) << c.name;
    }
}

TEST(TabOrderFile, ReorderMovesToTheTargetsPlaceAndWritesCompactJson)
{
    TempHome home;
    const QString path = home.filePath(".config/halvorn/tab-order.json");
    TabOrderStore store(path);
    // The first argument is the tab that moves, the second its target. Areas comes from behind
    // Home, so it takes Home's place and pushes it back by one.
    store.reorder("Areas", "Home");
    EXPECT_EQ(home.readFile(".config/halvorn/tab-order.json"),
              QByteArray(R"(["Areas","Home","Inbox","Tasks","Projects","Delegates","Lists","References","Search","Focus","Archive","Capture","Settings"])"));
    store.reorder("Areas", "Tasks"); // onto a tab after it: just after the target
    EXPECT_EQ(order(store).mid(0, 4), (QStringList{"Home", "Inbox", "Tasks", "Areas"}));

    // A text that names no tab changes nothing and writes nothing.
    QFile::remove(path);
    // The file was removed just before, so a write by either call would bring it back and be
    // noticed.
    store.reorder("Nowhere", "Home");
    store.reorder("Home", "Nowhere");
    EXPECT_FALSE(QFile::exists(path));

    // An item listed twice: the first occurrence moves.
    ASSERT_TRUE(home.writeFile(".config/halvorn/tab-order.json", R"(["Inbox","Home","Inbox"])"));
    TabOrderStore twice(path);
    // The order read is Inbox, Home, Inbox, Areas, Tasks and so on. Taking out the first Inbox and
    // putting it behind Areas gives Home, Inbox, Areas, Inbox, Tasks.
    twice.reorder("Inbox", "Areas");
    EXPECT_EQ(order(twice).mid(0, 5), (QStringList{"Home", "Inbox", "Areas", "Inbox", "Tasks"}));
}

TEST(TabOrderFile, DraggingOneTabOntoAnotherRewritesTheFileExactly)
{
    TempHome home;
    const QString path = home.filePath(".config/halvorn/tab-order.json");
    TabOrderStore store(path);
    AppState state;
    QWidget window;
    auto *bar = new NavigationTabBar(NavigationTabButton::Style::Top, &store, &state, &window);
    QWidget otherWindow;
    // This bar shares the store and the state with the first and differs only in its window, so a
    // refused drop from it must be due to the window.
    auto *foreign = new NavigationTabBar(NavigationTabButton::Style::Top, &store, &state, &otherWindow);

    // The caller owns the data. In the calls below the temporary pointer lives until the whole
    // statement ends, which is long enough for dropFrom().
    auto mimeFor = [](const QString &id) {
        auto *mime = new QMimeData;
        mime->setData(NavigationTabButton::mimeType, id.toUtf8());
        return std::unique_ptr<QMimeData>(mime);
    };
    NavigationTabButton *home_ = bar->button(NavigationItem::Home);
    NavigationTabButton *areas = bar->button(NavigationItem::Areas);
    // Refused: a tab onto itself, text from outside the window, another window's tab.
    EXPECT_FALSE(areas->dropFrom(areas, mimeFor("Areas").get()));
    EXPECT_FALSE(home_->dropFrom(nullptr, mimeFor("Areas").get()));
    EXPECT_FALSE(home_->dropFrom(foreign->button(NavigationItem::Areas), mimeFor("Areas").get()));
    // Gives a reorder that was put off to the event loop the chance to write its file before the
    // test checks that there is none.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(path));

    // Taken before the drop, since the bar is rebuilt in response to it and possibly only once the
    // event loop runs.
    const int rebuilds = bar->rebuildCount();
    EXPECT_TRUE(home_->dropFrom(areas, mimeFor("Areas").get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->rebuildCount() > rebuilds; }, 5000));
    EXPECT_EQ(home.readFile(".config/halvorn/tab-order.json"),
              QByteArray(R"(["Areas","Home","Inbox","Tasks","Projects","Delegates","Lists","References","Search","Focus","Archive","Capture","Settings"])"));
    // The button is fetched anew from the bar, because the pointers taken earlier belong to the
    // row before the rebuild.
    EXPECT_EQ(bar->buttons().first()->item(), NavigationItem::Areas);
}

// No count is set on the state, so this is about which items have a badge at all, not about its
// number.
TEST(NavigationBadges, OnlyInboxReferencesAndFocusCarryCounts)
{
    AppState state;
    for (NavigationItem item : Navigation::allItems()) {
        const bool hasBadge = item == NavigationItem::Inbox || item == NavigationItem::References
            || item == NavigationItem::Focus;
        EXPECT_EQ(NavigationBadges::badgeFor(item, state).has_value(), hasBadge) << Navigation::id(item).toStdString();
    }
}

// In the top and compact tab layouts every page stays reachable whatever
// the window's width: a tab shows whole in the row or is listed in the "»"
// menu, the menu is there exactly when a tab is cut, and its entries open
// their pages.
TEST(NavigationTabBarOverflow, EveryTabShowsWholeOrIsInTheMoreMenu)
{
    TempHome home;
    TabOrderStore store(home.filePath(".config/halvorn/tab-order.json"));
    AppState state;
    struct Case {
        NavigationTabButton::Style style;
        int width;
        bool cut;
    };
    // `cut` tells whether the row is too narrow for all its tabs. The 2600 wide windows have room
    // for every tab in either style and must show no menu button.
    const Case cases[] = {
        {NavigationTabButton::Style::Top, 1000, true},    {NavigationTabButton::Style::Top, 800, true},
        {NavigationTabButton::Style::Top, 2600, false},   {NavigationTabButton::Style::Compact, 600, true},
        {NavigationTabButton::Style::Compact, 2600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new NavigationTabBar(c.style, &store, &state, &window);
        layout->addWidget(bar);
        layout->addStretch(1);
        window.resize(c.width, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *more = bar->findChild<QToolButton *>(QStringLiteral("tabOverflow"));
        ASSERT_TRUE(more);
        // The button appears or disappears as the layout settles, so its state is waited for. The
        // positions read below are meaningful only after that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return more->isVisible() == c.cut; }, 5000));
        const QList<NavigationItem> listed = bar->overflowItems();
        EXPECT_EQ(!listed.isEmpty(), c.cut);
        for (NavigationTabButton *button : bar->buttons()) {
            const QRect shown(button->mapTo(bar, QPoint(0, 0)), button->size());
            // Lying inside the bar is not enough: a tab partly covered by the menu button does not
            // count as whole.
            const bool whole = bar->rect().contains(shown) && !(more->isVisible() && more->geometry().intersects(shown));
            // Exactly one of the two must hold. A tab that is both whole and listed fails just
            // like one that is neither.
            EXPECT_NE(whole, listed.contains(button->item()))
                << Navigation::id(button->item()).toStdString() << " at " << shown.x() << "+" << shown.width()
                << " in " << bar->width();
        }
        // A listed tab is not half drawn at the strip's edge: where it
        // overlaps the strip, the row shows one plain colour.
        auto *strip = bar->findChild<QScrollArea *>();
        ASSERT_NE(strip, nullptr);
        const QImage drawn = bar->grab().toImage();
        const qreal ratio = drawn.devicePixelRatio();
        // The scroll area clips the row, so only the part of a button inside its viewport can have
        // been drawn.
        const QRect inSight(strip->viewport()->mapTo(bar, QPoint(0, 0)), strip->viewport()->size());
        for (NavigationTabButton *button : bar->buttons()) {
            const QRect part = QRect(button->mapTo(bar, QPoint(0, 0)), button->size()) & inSight;
            if (!listed.contains(button->item()) || part.isEmpty())
                continue;
            QSet<QRgb> colours;
            // The picture is in device pixels, the rectangles in logical ones. QRect's right and
            // bottom are inclusive, hence the + 1: at a ratio of 2, columns 10 to 19 cover pixels
            // 20 to 39.
            for (int y = int(part.top() * ratio); y < int((part.bottom() + 1) * ratio); ++y)
                for (int x = int(part.left() * ratio); x < int((part.right() + 1) * ratio); ++x)
                    colours.insert(drawn.pixel(x, y));
            EXPECT_EQ(colours.size(), 1) << Navigation::id(button->item()).toStdString() << " is drawn in part at "
                                         << part.x() << "+" << part.width();
        }
        if (!c.cut)
            continue;
        // The menu lists the cut tabs and its entries select them.
        QMenu *menu = more->menu();
        ASSERT_TRUE(menu);
        // The menu is never opened here, so the signal is sent by hand for entries that are filled
        // in only when it is about to show.
        Q_EMIT menu->aboutToShow();
        const QList<QAction *> actions = menu->actions();
        ASSERT_EQ(actions.size(), listed.size());
        QList<NavigationItem> chosen;
        QObject::connect(bar, &NavigationTabBar::selected, bar, [&chosen](NavigationItem item) { chosen.append(item); });
        // Triggering the last entry must select the last listed item, which also ties the order of
        // the menu to that of overflowItems().
        actions.last()->trigger();
        EXPECT_EQ(chosen, QList<NavigationItem>{listed.last()});
    }
}

} // namespace
