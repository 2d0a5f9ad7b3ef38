/*
 * Drives a complete mode-switching window with simulated keys and clicks and checks what it then
 * shows. The fixture puts a fresh window inside a host widget on screen for each test. Key presses
 * go to the window's key view unless a test names another target, and results are read back from
 * the coordinator, from the help state and from child widgets found by object name. Since a mode
 * switch deletes the old content late, lookups that follow one rely on the deferred deletions
 * having been flushed.
 */
#include "kit/ThemeAwareView.h"
#include "support/TempHome.h"
#include "universal/HelpOverlay.h"
#include "universal/KeyHandlerView.h"
#include "universal/SearchField.h"
#include "universal/SearchView.h"
#include "universal/SymbolTabButton.h"
#include "universal/UniversalWindow.h"
#include "universal/UniversalWindowCoordinator.h"
#include "universal/WindowMode.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace UniversalWindowTest {

using M = WindowModeType;

// Counts the key presses (modifier keys aside) that travel up to the window
// itself.
class KeyCounter : public QObject
{
public:
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // QTest sends a press for the modifier itself before the key it modifies, so without this
        // test Shift+J would count as two presses.
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
            ++presses;
        // Returning false lets the event carry on to the window, so counting does not change how
        // the key is handled.
        return false;
    }
};

class Window : public ::testing::Test
{
public:
    // The search asks the data service for a first load: in an empty home
    // it finds no daemon and gets an empty list.
    TempHome home;
    // Members are built from top to bottom and destroyed in reverse, so the home and this object
    // exist before the window and outlive the host.
    QObject store;
    UniversalWindow *window = new UniversalWindow(&store);
    ThemeAwareView host{window};

    // The host has to be on screen because tests check real visibility, of the overlay and of the
    // host itself. A failed assertion here skips the test body.
    void SetUp() override
    {
        host.resize(900, 650);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QString label(const char *name) const
    {
        auto *found = window->findChild<QLabel *>(QLatin1String(name));
        return found && found->isVisibleTo(window) ? found->text() : QStringLiteral("<none>");
    }
    // Mode switches drop the old content once control returns to the loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Takes a mode's raw value, so "capture" finds "tab-capture". An unknown name gives null,
    // which the callers do not check.
    SymbolTabButton *tab(const char *raw) const
    {
        return window->findChild<SymbolTabButton *>(QStringLiteral("tab-") + QLatin1String(raw));
    }
    void ctrl(Qt::Key key, QWidget *target = nullptr)
    {
        QTest::keyClick(target ? target : window->keyView(), key, Qt::ControlModifier);
        // Without this the outgoing mode's widgets would still be children, and a lookup by name
        // could find the old label.
        settle();
    }
    // Reads helpBindingKey-0, helpBindingKey-1 and so on until a number is missing. That gap is
    // the loop's only exit, so the labels must be numbered from zero without holes.
    QStringList bindingKeys() const
    {
        QStringList keys;
        for (int i = 0;; ++i) {
            auto *key = window->helpOverlay()->findChild<QLabel *>(QStringLiteral("helpBindingKey-%1").arg(i));
            if (!key)
                return keys;
            keys << key->text();
        }
    }
};

TEST_F(Window, OpensOnCaptureWithItsPlaceholderAndFooter)
{
    EXPECT_EQ(window->coordinator()->currentMode(), M::capture);
    EXPECT_TRUE(tab("capture")->isChosen());
    EXPECT_FALSE(tab("search")->isChosen());
    EXPECT_FALSE(window->showHelp());
    EXPECT_FALSE(window->helpOverlay()->isVisible());
    auto *icon = window->findChild<QLabel *>(QStringLiteral("placeholderIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("symbol").toString(), QStringLiteral("square.and.pencil"));
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(label("placeholderTitle"), QStringLiteral("Capture"));
    EXPECT_EQ(label("placeholderPhase"), QStringLiteral("Coming soon in Phase 4"));
    EXPECT_EQ(label("footerTitle"), QStringLiteral("Capture"));
    EXPECT_EQ(label("footerHint"), QStringLiteral("? help  Ctrl+W close"));
}

TEST_F(Window, CtrlLettersSwitchModes)
{
    // Capture comes last because the window opens on it: tried first, it would pass even if Ctrl+C
    // did nothing.
    const struct
    {
        Qt::Key key;
        M mode;
        const char *phase;
    } cases[] = {{Qt::Key_K, M::kanban, "2"}, {Qt::Key_L, M::lists, "5"}, {Qt::Key_A, M::agenda, "4"},
                 {Qt::Key_R, M::review, "4"}, {Qt::Key_C, M::capture, "4"}};
    for (const auto &c : cases) {
        ctrl(c.key);
        EXPECT_EQ(window->coordinator()->currentMode(), c.mode);
        EXPECT_EQ(label("placeholderPhase"), QStringLiteral("Coming soon in Phase ") + QLatin1String(c.phase));
        EXPECT_TRUE(tab(WindowModeTypes::rawValue(c.mode).toLatin1().constData())->isChosen());
    }
    ctrl(Qt::Key_P);
    EXPECT_EQ(window->coordinator()->currentMode(), M::search);
    EXPECT_NE(window->findChild<SearchView *>(), nullptr);
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("placeholderPhase")), nullptr);
    EXPECT_EQ(label("footerTitle"), QStringLiteral("Search"));
    // The tab of the mode shown changes nothing.
    const qsizetype history = window->coordinator()->modeHistory().size();
    tab("search")->click();
    EXPECT_EQ(window->coordinator()->modeHistory().size(), history);
    tab("kanban")->click();
    EXPECT_EQ(window->coordinator()->currentMode(), M::kanban);
}

TEST_F(Window, TabKeysBeatTheWindowsMenuShortcuts)
{
    // The main menus use Ctrl+P for Projects; inside this window it is Search.
    int menuHits = 0;
    QAction projects(QStringLiteral("Projects"), &host);
    projects.setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    host.addAction(&projects);
    QObject::connect(&projects, &QAction::triggered, [&] { ++menuHits; });
    // A shortcut with the default context fires only in the active window, so without this the
    // menu count could stay at zero for the wrong reason.
    QApplication::setActiveWindow(&host);
    ctrl(Qt::Key_P);
    EXPECT_EQ(window->coordinator()->currentMode(), M::search);
    EXPECT_EQ(menuHits, 0);
}

TEST_F(Window, HelpOverlayListsModesAndTheCurrentModesKeys)
{
    window->findChild<QToolButton *>(QStringLiteral("helpButton"))->click();
    EXPECT_TRUE(window->helpOverlay()->isVisible());
    QStringList modeKeys;
    for (M mode : WindowModeTypes::allCases())
        modeKeys << window->helpOverlay()
                        ->findChild<QLabel *>(QStringLiteral("helpModeKey-") + WindowModeTypes::rawValue(mode))
                        ->text();
    EXPECT_EQ(modeKeys, QStringList({"Ctrl+C", "Ctrl+P", "Ctrl+K", "Ctrl+A", "Ctrl+R", "Ctrl+L"}));

    ctrl(Qt::Key_K);
    // The pointer is fetched once and read again after the next switch, so the overlay must update
    // this label in place rather than rebuild it.
    auto *heading = window->helpOverlay()->findChild<QLabel *>(QStringLiteral("helpModeHeading"));
    EXPECT_EQ(heading->text(), QStringLiteral("Kanban Mode"));
    EXPECT_TRUE(bindingKeys().isEmpty());
    // Switching keeps the help open and shows the new mode's keys.
    ctrl(Qt::Key_P);
    EXPECT_TRUE(window->showHelp());
    EXPECT_EQ(heading->text(), QStringLiteral("Search Mode"));
    EXPECT_EQ(bindingKeys(), QStringList({"J", "K", "ENTER", "ESC"}));

    // A click on the dimmed backdrop closes it; on the panel it does not.
    HelpOverlay *overlay = window->helpOverlay();
    // The click is sent to the overlay itself, even over the panel, so the overlay has to tell the
    // two areas apart by position.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->panel()->geometry().center());
    EXPECT_TRUE(window->showHelp());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(window->showHelp());
    EXPECT_FALSE(overlay->isVisible());
    // The help button toggles; the panel's own button closes.
    auto *help = window->findChild<QToolButton *>(QStringLiteral("helpButton"));
    help->click();
    help->click();
    EXPECT_FALSE(window->showHelp());
    help->click();
    overlay->findChild<QToolButton *>(QStringLiteral("helpClose"))->click();
    EXPECT_FALSE(window->showHelp());
}

TEST_F(Window, SearchFieldKeepsCopySelectAllAndKill)
{
    ctrl(Qt::Key_P);
    auto *field = window->findChild<SearchField *>(QStringLiteral("searchField"));
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("weekly review"));
    ctrl(Qt::Key_A, field);
    EXPECT_EQ(field->selectedText(), QStringLiteral("weekly review"));
    ctrl(Qt::Key_C, field);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("weekly review"));
    // Position 6 is just after "weekly", so the kill removes " review" including its space.
    field->setCursorPosition(6);
    ctrl(Qt::Key_K, field);
    EXPECT_EQ(field->text(), QStringLiteral("weekly"));
    EXPECT_EQ(window->coordinator()->currentMode(), M::search);
    // The other mode keys still switch from the field.
    ctrl(Qt::Key_L, field);
    EXPECT_EQ(window->coordinator()->currentMode(), M::lists);
}

TEST_F(Window, KeysTheModeTakesStopTheOthersTravelOn)
{
    KeyCounter counter;
    // The filter sits on the window, not on the key view: a key accepted below never gets here,
    // while an ignored one is passed up to the parent and counted.
    window->installEventFilter(&counter);
    ctrl(Qt::Key_K);
    // Cleared after the switch so that only the key under test counts.
    counter.presses = 0;
    QTest::keyClick(window->keyView(), Qt::Key_J);
    EXPECT_EQ(counter.presses, 1);   // the placeholder declines every key

    ctrl(Qt::Key_P);
    counter.presses = 0;
    for (Qt::Key key : {Qt::Key_J, Qt::Key_K, Qt::Key_Return}) {
        QTest::keyClick(window->keyView(), key);
        EXPECT_EQ(counter.presses, 0) << key;
    }
    QTest::keyClick(window->keyView(), Qt::Key_J, Qt::ShiftModifier);
    EXPECT_EQ(counter.presses, 0);
    QTest::keyClick(window->keyView(), Qt::Key_X);
    EXPECT_EQ(counter.presses, 1);
    // With the key handling off nothing goes to the mode.
    window->coordinator()->setKeyboardHandlerActive(false);
    QTest::keyClick(window->keyView(), Qt::Key_J);
    // The count is not cleared after X, so J brings it from 1 to 2.
    EXPECT_EQ(counter.presses, 2);
}

TEST_F(Window, EscapeClosesTheHelpThenTheWindow)
{
    window->setShowHelp(true);
    QTest::keyClick(window->keyView(), Qt::Key_Escape);
    EXPECT_FALSE(window->showHelp());
    EXPECT_TRUE(host.isVisible());
    // The question mark toggles the help, so the same key opens it here and closes it below,
    // leaving Escape to act on the window.
    QTest::keyClick(window->keyView(), Qt::Key_Question, Qt::ShiftModifier);
    EXPECT_TRUE(window->showHelp());
    QTest::keyClick(window->keyView(), Qt::Key_Question, Qt::ShiftModifier);
    EXPECT_FALSE(window->showHelp());
    QTest::keyClick(window->keyView(), Qt::Key_Escape);
    EXPECT_FALSE(host.isVisible());
}

TEST_F(Window, CtrlWAndTheCloseButtonCloseTheWindow)
{
    ctrl(Qt::Key_W);
    EXPECT_FALSE(host.isVisible());
    // Closing only hides the host, which is a fixture member and must not delete itself on close.
    // Showing it again lets the button be tried too.
    host.show();
    window->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    EXPECT_FALSE(host.isVisible());
}

} // namespace UniversalWindowTest
