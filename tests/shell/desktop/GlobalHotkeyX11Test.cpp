/*
 * Drives the hotkey manager against a live X server: xdotool presses keys, and the tests watch
 * where each press ends up. A hotkey press comes back as a call of the capture opener or as a
 * posted notification, both counted by the fixture, while any other press lands in the focused
 * recorder window. Delivery is asynchronous, so an expected effect is polled for, and a missing
 * one is judged after a later marker key has arrived. The fixture registers nothing itself, so
 * each test decides when grabs are taken. A second X connection plays the competing program and
 * reads the lock state.
 */
#include "platform/NotificationCenter.h"
#include "shell/desktop/GlobalHotkeyManager.h"
#include "shell/desktop/HotkeyDiagnostics.h"
#include "shell/desktop/X11KeyGrabs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A window that records the keys it receives.
class KeyRecorder : public QWidget
{
public:
    // Qt key codes without their modifiers, in order of arrival: ctrl+g and shift+g both add
    // Qt::Key_G. Pressing a modifier adds an entry of its own, so tests ask for a given key and
    // don't compare the whole list.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

// A second X client, to hold keys the way another program would.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_grabs(m_connection)
    {
    }
    // Closing the connection makes the server drop the key grabs this client made, which frees the
    // keys for the next test.
    ~OtherClient() { xcb_disconnect(m_connection); }

    // A keysym can sit on several keycodes, so each of them is grabbed with the same modifiers. A
    // keysym that no key carries gives an empty list and false, not a success that holds nothing.
    bool grab(quint32 keysym, quint16 modifiers)
    {
        QString error;
        QList<X11KeyGrabs::Grab> grabs;
        for (quint8 code : m_grabs.keycodesFor(keysym))
            grabs.append({code, modifiers});
        return !grabs.isEmpty() && m_grabs.grab(grabs, {}, &error);
    }
    // Which modifier bit stands for Super, Alt or Num Lock depends on the server's keyboard
    // mapping, so tests combine these masks and not fixed bits.
    X11KeyGrabs::ModifierMasks masks() const { return m_grabs.modifierMasks(); }
    // The modifier and lock state of the keyboard now.
    quint16 keyboardState()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // A pointer query needs no focus and no key event, and its reply carries the modifier and
        // lock bits next to the mouse buttons.
        xcb_query_pointer_reply_t *reply =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, root), nullptr);
        // A failed query reads as 0, meaning no lock is on, so the test that needs the locks fails
        // on its assertion.
        const quint16 mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask;
    }

private:
    // Must stay declared before m_grabs, which is built from it: members are initialised in the
    // order of declaration.
    xcb_connection_t *m_connection;
    X11KeyGrabs m_grabs;
};

void key(const QString &keys)
{
    // Blocks until xdotool has exited, but the resulting events are handled only once this process
    // runs its event loop. A failed ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
}

template<typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns at once, and one
    // that comes true during the last wait still counts.
    while (!predicate()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Runs the event loop while waiting. A plain sleep would keep the key events and posted
        // calls that the predicate waits for from being handled.
        QTest::qWait(10);
    }
    return true;
}

class GlobalHotkeyX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GlobalHotkeyManager::isAccessibilityTrusted()) << "needs the X11 display of the test run";
        // Counts the openings in place of showing a window, which would take the focus from the
        // recorder.
        manager.setCaptureWindowOpener([this] { ++captures; });
        NotificationCenter::instance().observe(QStringLiteral("openUniversalWindow"), &observerOwner,
                                               [this](const Notification &) { ++universals; });
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        // xdotool's keys go to the window that has the focus, so a key pressed before the window
        // is active would be lost to the recorder.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.setFocus();
    }
    // Runs even when a test stopped at a failed ASSERT, so its grabs cannot block the next test.
    void TearDown() override { manager.unregisterHotkeys(); }

    // A key the focused window does receive, so the absence of a hotkey's
    // key there means something.
    void expectWindowReceivesPlainKeys()
    {
        window.keys.clear();
        // The capture hotkey's own key and Shift, lacking only Super: it must pass even while the
        // hotkeys are registered.
        key(QStringLiteral("shift+g"));
        ASSERT_TRUE(waitFor([&] { return window.keys.contains(Qt::Key_G); }));
        window.keys.clear();
    }

    // Waits until every key event sent so far has been handled: the server
    // delivers one client's events in order, so once a plain key pressed now
    // reaches the window, the hotkey pressed before it has been seen too.
    void waitForKeysHandled()
    {
        key(QStringLiteral("shift+x"));
        ASSERT_TRUE(waitFor([&] { return window.keys.contains(Qt::Key_X); }));
        // Takes the marker out again, or the next call would find the old one and return without
        // waiting.
        window.keys.removeAll(Qt::Key_X);
        // What the hotkey handed on to the main thread (one hop, then one more).
        for (int hop = 0; hop < 3; ++hop)
            QCoreApplication::sendPostedEvents();
    }

    QObject observerOwner;
    GlobalHotkeyManager manager;
    KeyRecorder window;
    int captures = 0;
    int universals = 0;
};

} // namespace

TEST_F(GlobalHotkeyX11, CaptureHotkeysOpenCaptureAndAreSwallowed)
{
    manager.registerHotkeys();
    ASSERT_EQ(manager.getStatus(), QStringLiteral("REGISTERED & ACTIVE"));
    expectWindowReceivesPlainKeys();

    // Both combinations feed the same counter, so waiting for 1 and then 2 shows that each of them
    // opened the capture window.
    key(QStringLiteral("super+shift+g"));
    ASSERT_TRUE(waitFor([&] { return captures == 1; }));
    key(QStringLiteral("ctrl+alt+c"));
    ASSERT_TRUE(waitFor([&] { return captures == 2; }));
    waitForKeysHandled();
    EXPECT_FALSE(window.keys.contains(Qt::Key_G));
    EXPECT_FALSE(window.keys.contains(Qt::Key_C));
    EXPECT_EQ(universals, 0);
}

TEST_F(GlobalHotkeyX11, UniversalHotkeyPostsOncePerPress)
{
    manager.registerHotkeys();
    key(QStringLiteral("super+shift+u"));
    ASSERT_TRUE(waitFor([&] { return universals == 1; }));
    // The count is already 1 here. Letting a later key through first gives a second post from the
    // same press time to show up.
    waitForKeysHandled();
    EXPECT_EQ(universals, 1);
    EXPECT_EQ(captures, 0);
    EXPECT_FALSE(window.keys.contains(Qt::Key_U));
}

TEST_F(GlobalHotkeyX11, OtherModifierSetsPassThrough)
{
    manager.registerHotkeys();
    expectWindowReceivesPlainKeys();
    // One press has the hotkey's modifiers plus Alt, the other shares none of them. Both must
    // reach the window, which gives two Key_G entries, so a grab has to match the exact modifier
    // set.
    key(QStringLiteral("super+shift+alt+g"));
    key(QStringLiteral("ctrl+g"));
    ASSERT_TRUE(waitFor([&] { return window.keys.count(Qt::Key_G) == 2; }));
    EXPECT_EQ(captures, 0);
}

// X counts the locks as modifiers: a grab for Super+Shift alone does not match a press made while
// Num Lock is on, so the lock combinations have to be covered as well.
TEST_F(GlobalHotkeyX11, HotkeysFireWithNumLockAndCapsLockOn)
{
    manager.registerHotkeys();
    OtherClient probe;
    key(QStringLiteral("Num_Lock"));
    key(QStringLiteral("Caps_Lock"));
    const quint16 state = probe.keyboardState();
    const bool numLockOn = state & probe.masks().numLock;
    const bool capsLockOn = state & probe.masks().capsLock;
    key(QStringLiteral("super+shift+g"));
    // Kept in a variable and checked at the end, because the locks must be switched off first. An
    // ASSERT that failed here would leave them on for the tests that follow.
    const bool fired = waitFor([&] { return captures == 1; });
    key(QStringLiteral("Num_Lock"));
    key(QStringLiteral("Caps_Lock"));
    ASSERT_TRUE(numLockOn);
    ASSERT_TRUE(capsLockOn);
    EXPECT_TRUE(fired);
}

TEST_F(GlobalHotkeyX11, SecondRegistrationLeavesOneSetOfGrabs)
{
    manager.registerHotkeys();
    manager.registerHotkeys();
    ASSERT_EQ(manager.getStatus(), QStringLiteral("REGISTERED & ACTIVE"));
    key(QStringLiteral("super+shift+g"));
    ASSERT_TRUE(waitFor([&] { return captures == 1; }));
    waitForKeysHandled();
    EXPECT_EQ(captures, 1);

    // While registered another client cannot take the keys; afterwards it can.
    OtherClient other;
    const auto masks = other.masks();
    // The server refuses a key and modifier set that another client has grabbed, so this failure
    // proves the manager's grab from outside, without relying on its own status.
    EXPECT_FALSE(other.grab(XK_g, masks.super | masks.shift));
    manager.unregisterHotkeys();
    EXPECT_EQ(manager.getStatus(), QStringLiteral("NOT REGISTERED"));
    EXPECT_TRUE(other.grab(XK_g, masks.super | masks.shift));
    EXPECT_TRUE(other.grab(XK_u, masks.super | masks.shift));
    EXPECT_TRUE(other.grab(XK_c, masks.control | masks.alt));
}

// A hotkey another program holds costs only that hotkey: the others are
// grabbed and work, and the log names the one that is taken.
TEST_F(GlobalHotkeyX11, OneTakenHotkeyLeavesTheOthersWorking)
{
    // Grabs go to whoever asks first, so this client has to take its key before the manager
    // registers.
    OtherClient other;
    const auto masks = other.masks();
    ASSERT_TRUE(other.grab(XK_c, masks.control | masks.alt));
    LogCapture log;
    EXPECT_TRUE(manager.grabbedCaptureKeys().isEmpty());
    int changes = 0;
    QObject::connect(&manager, &GlobalHotkeyManager::grabsChanged, &manager, [&] { ++changes; });
    manager.registerHotkeys();
    const QString out = log.text();
    // The capture keys held, for the welcome window to name.
    EXPECT_EQ(changes, 1);
    // Super+Shift+U is held as well but is missing here, as it does not open the capture window.
    EXPECT_EQ(manager.grabbedCaptureKeys(), QStringList{QStringLiteral("Super+Shift+G")});
    EXPECT_TRUE(out.contains(QStringLiteral("[GlobalHotkey] ✗ Ctrl+Alt+C is not available: another program holds it")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[GlobalHotkey] ✗ Not registered: Ctrl+Alt+C: another program holds it")));
    EXPECT_TRUE(out.contains(QStringLiteral("[GlobalHotkey] Try pressing Super+Shift+G now...")));
    // Each line once.
    EXPECT_EQ(out.count(QStringLiteral("Ctrl+Alt+C is not available")), 1);
    EXPECT_EQ(manager.getStatus(), QStringLiteral("REGISTERED & ACTIVE"));
    EXPECT_EQ(manager.unavailableHotkeys(), QStringList{QStringLiteral("Ctrl+Alt+C")});

    key(QStringLiteral("super+shift+g"));
    ASSERT_TRUE(waitFor([&] { return captures == 1; }));
    key(QStringLiteral("super+shift+u"));
    ASSERT_TRUE(waitFor([&] { return universals == 1; }));

    // The diagnostics name the taken hotkey too.
    const QString report = HotkeyDiagnostics::generateReport(manager, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(report.contains(QStringLiteral("\n  Taken by another program: Ctrl+Alt+C\n"))) << report.toStdString();

    // Taken after the key presses and the report, so that only the change caused by unregistering
    // is measured.
    const int before = changes;
    manager.unregisterHotkeys();
    EXPECT_EQ(changes, before + 1);
    EXPECT_TRUE(manager.grabbedCaptureKeys().isEmpty());
    OtherClient third;
    // Ctrl+Alt+C is left out, since the first client still holds it.
    EXPECT_TRUE(third.grab(XK_g, masks.super | masks.shift));
    EXPECT_TRUE(third.grab(XK_u, masks.super | masks.shift));
}

// When every hotkey is taken the registration fails as a whole: nothing is
// held and the state stays unregistered.
TEST_F(GlobalHotkeyX11, AllHotkeysTakenTakesTheFailurePath)
{
    OtherClient other;
    const auto masks = other.masks();
    ASSERT_TRUE(other.grab(XK_g, masks.super | masks.shift));
    ASSERT_TRUE(other.grab(XK_u, masks.super | masks.shift));
    ASSERT_TRUE(other.grab(XK_c, masks.control | masks.alt));
    LogCapture log;
    manager.registerHotkeys();
    const QString out = log.text();
    EXPECT_TRUE(out.contains(QStringLiteral("[GlobalHotkey] ✗ NO HOTKEY COULD BE GRABBED\n[GlobalHotkey] \n"
                                            "[GlobalHotkey] Every key combination is taken:\n"
                                            "[GlobalHotkey]   • Super+Shift+G: another program holds it")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[GlobalHotkey]   • Ctrl+Alt+C: another program holds it")));
    EXPECT_TRUE(out.contains(QStringLiteral("[GlobalHotkey] 3. Quit Tarsel (Ctrl+Q) and start it again\n")));
    EXPECT_FALSE(out.contains(QStringLiteral("REGISTRATION COMPLETE")));
    EXPECT_EQ(manager.getStatus(), QStringLiteral("NOT REGISTERED"));
    EXPECT_FALSE(manager.isRegistered());
    EXPECT_FALSE(manager.holdsGrabs());
}

TEST_F(GlobalHotkeyX11, WithoutACaptureOpenerNothingOpens)
{
    // Replaces the counting opener from SetUp. No counter can move now, so the test polls the log
    // for the outcome.
    manager.setCaptureWindowOpener(nullptr);
    manager.registerHotkeys();
    LogCapture log;
    key(QStringLiteral("super+shift+g"));
    ASSERT_TRUE(waitFor([&] { return log.text().contains(QStringLiteral("Could not get AppDelegate")); }, 10000));
    const QString out = log.text();
    EXPECT_TRUE(out.contains(QStringLiteral("[GlobalHotkey] 🔥 HOTKEY MATCHED: Super+Shift+G\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("[GlobalHotkey] 📝 Opening capture window...\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("[GlobalHotkey] ✗ Could not get AppDelegate\n")));
}

TEST_F(GlobalHotkeyX11, DiagnosticsReportOnAnX11Session)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QStringList first = HotkeyDiagnostics::generateReport(manager, now).split(QLatin1Char('\n'));
    // Guards the fixed positions read below, which would be out of range in a shorter report.
    ASSERT_GT(first.size(), 30);
    EXPECT_EQ(first.at(5), QStringLiteral("  Display platform: xcb"));
    EXPECT_EQ(first.at(6), QStringLiteral("  Status: ✅ KEYS CAN BE GRABBED"));
    // The manager section is written before the live test registers the keys, so one report shows
    // both states. The registration outlasts the report: the second one below starts out as
    // registered.
    EXPECT_EQ(first.mid(8, 8), (QStringList{QStringLiteral("✓ GLOBAL HOTKEY MANAGER"), QStringLiteral("  Status: NOT REGISTERED"),
                                            QStringLiteral("  Result: ❌ NOT REGISTERED"), QString(),
                                            QStringLiteral("✓ LIVE REGISTRATION TEST"),
                                            QStringLiteral("  Post-registration status: REGISTERED & ACTIVE"),
                                            QStringLiteral("  Status: ✅ CAN REGISTER"), QString()}));
    const int diagnosis = first.indexOf(QStringLiteral("💡 DIAGNOSIS"));
    ASSERT_GT(diagnosis, 0);
    // The empty last entry comes from the line feed that ends the report.
    EXPECT_EQ(first.mid(diagnosis + 1),
              (QStringList{QStringLiteral("  ✅ Everything looks correct!"), QStringLiteral("  → If hotkeys still don't work:"),
                           QStringLiteral("    1. Check that no other program reacts to the same keys"),
                           QStringLiteral("    2. Press them while another application has the focus"),
                           QStringLiteral("    3. Under a remote desktop or virtual machine, check that it passes the Super key on"),
                           QString()}));

    // Registered already, and no window factory to open the capture window.
    manager.setCaptureWindowOpener(nullptr);
    const QStringList second = HotkeyDiagnostics::generateReport(manager, now).split(QLatin1Char('\n'));
    EXPECT_EQ(second.at(9), QStringLiteral("  Status: REGISTERED & ACTIVE"));
    EXPECT_EQ(second.at(10), QStringLiteral("  Result: ✅ REGISTERED"));
    // With no opener set the diagnosis is negative even though the keys are grabbed and the status
    // stays active.
    EXPECT_EQ(second.at(second.indexOf(QStringLiteral("💡 DIAGNOSIS")) + 1),
              QStringLiteral("  ❌ X11 session, but the hotkeys are not listening"));
    EXPECT_EQ(manager.getStatus(), QStringLiteral("REGISTERED & ACTIVE"));
}
