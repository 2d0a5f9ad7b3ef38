#include "ShellTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

// Tarsel as a user runs it: its own process on an X display that the
// openbox window manager runs (the "wm" fixture), so windows get real frames,
// can be minimised, covered and focused.

namespace {

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

std::string text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

QString wmDisplay()
{
    QFile state(QStringLiteral(TARSEL_WM_STATE_FILE));
    if (!state.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : state.readAll().split('\n')) {
        if (line.startsWith("DISPLAY="))
            return QString::fromUtf8(line.mid(8));
    }
    return {};
}

class UnderWindowManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = wmDisplay();
        ASSERT_FALSE(display.isEmpty()) << "needs the window-manager display of the test run";
        writeDaemonScript(home, QStringLiteral("halvornd"), countingChild("halvornd"));
        writeDaemonScript(home, QStringLiteral("halvorn-bridge"), countingChild("bridge"));
        ASSERT_TRUE(home.writeFile(QStringLiteral("res/VERSION"), "1.0.0\n"));
        ASSERT_TRUE(home.writeFile(QStringLiteral(".config/tarsel/defaults.json"),
                                   R"({"tarsel.onboarding.completedSteps": ["complete"]})"));
    }
    void TearDown() override
    {
        for (QProcess *p : {&tarsel, &other}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000))
                    p->kill();
            }
        }
    }

    QProcessEnvironment environment(const QString &homePath) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), homePath);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), homePath + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), homePath + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), homePath + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), homePath + QStringLiteral("/.local/state"));
        env.insert(QStringLiteral("TARSEL_RESOURCES"), home.filePath(QStringLiteral("res")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        return env;
    }

    // A tool of the display (xdotool, xprop); its standard output.
    QByteArray x(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(home.path()));
        process.start(program, arguments);
        if (!process.waitForFinished(15000))
            return {};
        return process.readAllStandardOutput().trimmed();
    }

    void launch(QProcess &process, const QString &homePath)
    {
        process.setProcessEnvironment(environment(homePath));
        process.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), {});
        ASSERT_TRUE(process.waitForStarted());
    }

    // The process's visible window titled `title`, once the window manager
    // has framed it; 0 when none appears.
    qulonglong framedWindow(const QProcess &process, const QString &title = QStringLiteral("Tarsel"))
    {
        qulonglong id = 0;
        const bool framed = QTest::qWaitFor([&] {
            const QByteArray found = x(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(process.processId()),
                                        QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
            id = found.split('\n').first().toULongLong();
            return id != 0 && x(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id),
                                                          QStringLiteral("_NET_FRAME_EXTENTS")})
                                  .contains('=');
        }, 20000);
        return framed ? id : 0;
    }

    // The window's own area (without the frame) in screen coordinates.
    QRect geometry(qulonglong window) const
    {
        const QString shell = QString::fromUtf8(
            x(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                          QString::number(window)}));
        const auto value = [&](const QString &name) {
            const QRegularExpression re(QLatin1Char('^') + name + QStringLiteral("=(-?\\d+)$"),
                                        QRegularExpression::MultilineOption);
            return re.match(shell).captured(1).toInt();
        };
        return QRect(value(QStringLiteral("X")), value(QStringLiteral("Y")), value(QStringLiteral("WIDTH")),
                     value(QStringLiteral("HEIGHT")));
    }

    // Left, right, top and bottom of the window manager's frame.
    QList<int> frameExtents(qulonglong window) const
    {
        const QByteArray text = x(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                            QStringLiteral("_NET_FRAME_EXTENTS")});
        QList<int> extents;
        for (const QByteArray &part : text.mid(text.indexOf('=') + 1).split(','))
            extents.append(part.trimmed().toInt());
        return extents;
    }

    QString windowState(qulonglong window) const
    {
        return QString::fromUtf8(x(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                             QStringLiteral("_NET_WM_STATE")}));
    }

    qulonglong activeWindow() const
    {
        return x(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toULongLong();
    }

    void quit(QProcess &process)
    {
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(15000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }

    // Quits with Ctrl+Q typed into `window`. The key reaches the program
    // through the X server after every move and resize made before it, so
    // the frame it stores on the way out is the one on the screen (a
    // SIGTERM can overtake them).
    void quitFromKeyboard(QProcess &process, qulonglong window)
    {
        x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")});
        ASSERT_TRUE(process.waitForFinished(15000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }

    QJsonObject storedMainFrame() const
    {
        const QJsonObject defaults =
            QJsonDocument::fromJson(home.readFile(QStringLiteral(".config/tarsel/defaults.json"))).object();
        return defaults.value(QStringLiteral("HalvornWindowStates"))
            .toObject()
            .value(QStringLiteral("HalvornMainWindow"))
            .toObject();
    }

    // Starts tarsel with the real daemons over the home's GTD folder (an
    // empty archive added) and its output merged into `output`; the main
    // window once it has the keyboard, else 0.
    qulonglong launchWithRealDaemons()
    {
        const QString daemons = QStringLiteral(TARSEL_BIN_DIR "/resources/");
        writeDaemonScript(home, QStringLiteral("halvornd"), "exec '" + (daemons + "halvornd").toUtf8() + "' \"$@\"");
        writeDaemonScript(home, QStringLiteral("halvorn-bridge"),
                          "exec '" + (daemons + "halvorn-bridge").toUtf8() + "' \"$@\"");
        if (!QFileInfo::exists(home.filePath(QStringLiteral("Documents/GTD/Archive.org")))
            && !home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""))
            return 0;
        tarsel.setProcessChannelMode(QProcess::MergedChannels);
        tarsel.setProcessEnvironment(environment(home.path()));
        tarsel.start(QStringLiteral(TARSEL_BIN_DIR "/tarsel"), {});
        if (!tarsel.waitForStarted())
            return 0;
        const qulonglong main = framedWindow(tarsel);
        // Keys typed before the window has the keyboard would go nowhere.
        return main != 0 && reported("[Tarsel] Main window has the keyboard") ? main : 0;
    }

    // Whether tarsel has written `line` at least `times` times (waiting up
    // to 30 s for it).
    bool reported(const QByteArray &line, int times = 1)
    {
        return QTest::qWaitFor([&] {
            output += tarsel.readAll();
            return output.count(line) >= times;
        }, 30000);
    }

    // Keys typed into `window`, brought to the front first.
    void type(qulonglong window, const QStringList &keys) const
    {
        x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        x(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
    }

    TempHome home;
    QString display;
    QProcess tarsel;
    QProcess other;
    QByteArray output;
};

} // namespace

// Launched again and again, the main window keeps its size and place: the
// frame is stored and restored as the same rectangle, not once with the
// title bar and once without.
TEST_F(UnderWindowManager, TheMainWindowKeepsItsFrameOverLaunches)
{
    launch(tarsel, home.path());
    qulonglong window = framedWindow(tarsel);
    ASSERT_NE(window, 0u) << tarsel.readAllStandardError().constData();
    const QList<int> extents = frameExtents(window);
    ASSERT_EQ(extents.size(), 4);
    EXPECT_GT(extents[2], 0) << "openbox gives the window a title bar";
    // Moved and resized by the user, to a corner well away from where the
    // window was first placed.
    const QRect placed = geometry(window);
    const auto away = [&](QPoint p) { return (p - placed.topLeft()).manhattanLength(); };
    const QPoint corner = away(QPoint(200, 150)) > away(QPoint(500, 350)) ? QPoint(200, 150) : QPoint(500, 350);
    x(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QString::number(window), QStringLiteral("900"),
                                  QStringLiteral("600")});
    x(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(window),
                                  QString::number(corner.x()), QString::number(corner.y())});
    // The window manager handles the two requests in its own time: the frame
    // counts once both have landed (read before the move landed, it would
    // be where the window was first placed).
    QRect left;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        left = geometry(window);
        return left.size() == QSize(900, 600) && (left.topLeft() - placed.topLeft()).manhattanLength() > 100;
    }, 10000)) << text(left) << " first placed at " << text(placed);
    quitFromKeyboard(tarsel, window);
    const QJsonObject stored = storedMainFrame();
    ASSERT_FALSE(stored.isEmpty());

    for (int launchNumber = 2; launchNumber <= 4; ++launchNumber) {
        QProcess again;
        launch(again, home.path());
        window = framedWindow(again);
        ASSERT_NE(window, 0u);
        EXPECT_EQ(text(geometry(window)), text(left)) << "launch " << launchNumber;
        quit(again);
        EXPECT_EQ(text(storedMainFrame()), text(stored)) << "launch " << launchNumber;
    }
}

// A stored frame larger than the screen, hanging over its edge, comes back
// wholly on the screen, title bar included.
TEST_F(UnderWindowManager, ARestoredFrameIsKeptOnTheScreen)
{
    const QSize screen = [&] {
        const QList<QByteArray> parts = x(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}).split(' ');
        return QSize(parts.value(0).toInt(), parts.value(1).toInt());
    }();
    ASSERT_GT(screen.height(), 0);
    ASSERT_TRUE(home.writeFile(
        QStringLiteral(".config/tarsel/defaults.json"),
        QStringLiteral(R"({"tarsel.onboarding.completedSteps": ["complete"],
                          "HalvornWindowStates": {"HalvornMainWindow":
                              {"x": %1, "y": 0, "width": 1010, "height": %2, "isZoomed": false}}})")
            .arg(screen.width() - 900)
            .arg(screen.height() + 125)
            .toUtf8()));
    launch(tarsel, home.path());
    const qulonglong window = framedWindow(tarsel);
    ASSERT_NE(window, 0u);
    const QList<int> extents = frameExtents(window);
    ASSERT_EQ(extents.size(), 4);
    QRect frame;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRect g = geometry(window);
        frame = g.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
        return QRect(QPoint(0, 0), screen).contains(frame);
    }, 10000)) << text(frame);
}

// Starting Tarsel again brings its window forward: out of the minimised
// state, and from under another program's window.
TEST_F(UnderWindowManager, StartingAgainBringsTheWindowForward)
{
    launch(tarsel, home.path());
    const qulonglong window = framedWindow(tarsel);
    ASSERT_NE(window, 0u);

    x(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowState(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); },
                                10000));
    QProcess second;
    launch(second, home.path());
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !windowState(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")) && activeWindow() == window;
    }, 10000)) << windowState(window).toStdString();

    // Another program's window on top (another Tarsel, of another user home).
    TempHome otherHome;
    ASSERT_TRUE(otherHome.writeFile(QStringLiteral(".config/tarsel/defaults.json"),
                                    R"({"tarsel.onboarding.completedSteps": ["complete"]})"));
    launch(other, otherHome.path());
    const qulonglong covering = framedWindow(other);
    ASSERT_NE(covering, 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == covering; }, 10000));
    QProcess third;
    launch(third, home.path());
    ASSERT_TRUE(third.waitForFinished(15000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == window; }, 10000));
    quit(other); // before its home goes
}

// Ctrl+W closes each window it is typed in, the main window included, while
// Tarsel runs on; starting Tarsel again with no window on screen brings the
// main window back.
TEST_F(UnderWindowManager, CtrlWClosesEachWindowAndARelaunchBringsTheMainWindowBack)
{
    launch(tarsel, home.path());
    const qulonglong main = framedWindow(tarsel);
    ASSERT_NE(main, 0u) << tarsel.readAllStandardError().constData();
    const auto typeInto = [&](qulonglong window, const QString &keys) {
        x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    };
    const auto gone = [&](const QString &title) {
        return QTest::qWaitFor([&] {
            return x(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(tarsel.processId()), QStringLiteral("--name"),
                      QLatin1Char('^') + title + QLatin1Char('$')})
                .isEmpty();
        }, 15000);
    };
    const struct
    {
        const char *keys;
        const char *title;
    } windows[] = {{"ctrl+t", "Tasks - Tarsel"}, {"ctrl+p", "Projects - Tarsel"}, {"ctrl+comma", "Settings - Tarsel"}};
    for (const auto &w : windows) {
        SCOPED_TRACE(w.title);
        typeInto(main, QLatin1String(w.keys));
        const qulonglong opened = framedWindow(tarsel, QLatin1String(w.title));
        ASSERT_NE(opened, 0u);
        typeInto(opened, QStringLiteral("ctrl+w"));
        EXPECT_TRUE(gone(QLatin1String(w.title)));
    }
    typeInto(main, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(gone(QStringLiteral("Tarsel")));
    EXPECT_EQ(tarsel.state(), QProcess::Running) << "Tarsel runs on without a window";

    QProcess second;
    launch(second, home.path());
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_NE(framedWindow(tarsel, QStringLiteral("Tarsel")), 0u) << "the main window, not the Inbox window";
}

// The README's keys for the Tasks page, typed into the real Tarsel with the
// real daemons from a fresh start: Down through the sidebar to Tasks, Return
// into its list, j j to the second task, Return for its action menu, Down to
// Complete and Return. The task is completed in its org file and no title
// changes. Each step waits for what Tarsel reports or writes.
TEST_F(UnderWindowManager, TheReadmeTasksKeysCompleteATaskFromAFreshStart)
{
    const QByteArray inbox = "* TODO Ask invoice\n  :PROPERTIES:\n  :ID: task-invoice\n  :END:\n"
                             "* TODO Buy milk\n  :PROPERTIES:\n  :ID: task-milk\n  :END:\n"
                             "* TODO Call the plumber\n  :PROPERTIES:\n  :ID: task-plumber\n  :END:\n";
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
    const qulonglong main = launchWithRealDaemons();
    ASSERT_NE(main, 0u) << output.constData();

    // Home, Inbox, Areas, Projects, Tasks: the list is loaded from halvornd.
    // The keys act on the tasks the page shows, so they are typed once the
    // page shows them; halvornd's answer alone (read on another thread, and
    // dropped when a change announced meanwhile asks again) is not enough.
    type(main, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")});
    ASSERT_TRUE(reported("[TasksView] Showing 3 tasks")) << output.constData();
    type(main, {QStringLiteral("Return"), QStringLiteral("j"), QStringLiteral("j"), QStringLiteral("Return")});
    // The menu opens as the event loop gets to it; on a busy machine keys
    // typed at once could arrive before it.
    ASSERT_TRUE(reported("[TasksController] Action menu opened")) << output.constData();
    type(main, {QStringLiteral("Down"), QStringLiteral("Return")});

    const auto file = [&] { return home.readFile(QStringLiteral("Documents/GTD/Inbox.org")); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return file().count("* DONE ") == 1; }, 30000)) << file().constData();
    const QByteArray after = file();
    EXPECT_EQ(after.count("* TODO "), 2);
    for (const char *title : {"Ask invoice\n", "Buy milk\n", "Call the plumber\n"})
        EXPECT_TRUE(after.contains(title)) << title << " in\n" << after.constData();
    EXPECT_EQ(tarsel.state(), QProcess::Running);
}

// Tab and Shift+Tab typed while the Tasks page's action menu is open leave
// the keys in the menu: Escape still closes it and gives the keys back to
// the list, whose Return opens the menu again, and Down, Return there still
// run its second entry (Complete) on the task.
TEST_F(UnderWindowManager, TabNeverTakesTheKeysOutOfAnOpenActionMenu)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"),
                               "* TODO Ask invoice\n  :PROPERTIES:\n  :ID: task-invoice\n  :END:\n"
                               "* TODO Buy milk\n  :PROPERTIES:\n  :ID: task-milk\n  :END:\n"));
    const qulonglong main = launchWithRealDaemons();
    ASSERT_NE(main, 0u) << output.constData();
    type(main, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")});
    ASSERT_TRUE(reported("[TasksView] Showing 2 tasks")) << output.constData();
    type(main, {QStringLiteral("Return"), QStringLiteral("Return")});
    ASSERT_TRUE(reported("[TasksController] Action menu opened")) << output.constData();
    type(main, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Escape"),
                QStringLiteral("Return")});
    ASSERT_TRUE(reported("[TasksController] Action menu opened", 2)) << "Escape gave the keys back to the list\n"
                                                                    << output.constData();
    type(main, {QStringLiteral("shift+Tab"), QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Return")});

    const auto file = [&] { return home.readFile(QStringLiteral("Documents/GTD/Inbox.org")); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return file().count("* DONE ") == 1; }, 30000)) << file().constData();
    EXPECT_EQ(file().count("* TODO "), 1) << file().constData();
    EXPECT_EQ(tarsel.state(), QProcess::Running);
}

// Ctrl+Alt+C pressed while the "Open in Editor failed" notice is up (the
// chosen terminal is not installed) brings the capture window forward with
// the keys: the typed title and Return create the task once, and the notice
// stays on screen for later.
TEST_F(UnderWindowManager, TheCaptureHotkeyTakesTheKeysOverAnErrorNotice)
{
    ASSERT_TRUE(QStandardPaths::findExecutable(QStringLiteral("ghostty")).isEmpty()) << "needs a terminal not installed";
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/tarsel/defaults.json"),
                               R"({"tarsel.onboarding.completedSteps": ["complete"], "editor.terminal": "Ghostty"})"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"),
                               "* TODO Ask invoice\n  :PROPERTIES:\n  :ID: task-invoice\n  :END:\n"
                               "* TODO Buy milk\n  :PROPERTIES:\n  :ID: task-milk\n  :END:\n"));
    const qulonglong main = launchWithRealDaemons();
    ASSERT_NE(main, 0u) << output.constData();
    ASSERT_TRUE(reported("Global hotkeys registered")) << output.constData();
    // Tasks page, its list, the action menu, Ctrl+O: the terminal does not
    // start and the notice comes up.
    type(main, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")});
    ASSERT_TRUE(reported("[TasksView] Showing 2 tasks")) << output.constData();
    type(main, {QStringLiteral("Return"), QStringLiteral("Return")});
    ASSERT_TRUE(reported("[TasksController] Action menu opened")) << output.constData();
    type(main, {QStringLiteral("ctrl+o")});
    const qulonglong notice = framedWindow(tarsel, QStringLiteral("Open in Editor failed"));
    ASSERT_NE(notice, 0u) << output.constData();

    x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+c")});
    const qulonglong capture = framedWindow(tarsel, QStringLiteral("Capture - Tarsel"));
    ASSERT_NE(capture, 0u) << output.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == capture; }, 15000)) << "the capture window has the keys";
    x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                  QStringLiteral("Call the bank")});
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

    const auto file = [&] { return home.readFile(QStringLiteral("Documents/GTD/Inbox.org")); };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        output += tarsel.readAll();
        return file().contains("Call the bank");
    }, 30000)) << file().constData() << output.constData();
    // The capture window goes once its task is made; by then a second task
    // would have been written too.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(tarsel.processId()),
                                             QStringLiteral("--name"), QStringLiteral("^Capture - Tarsel$")})
            .isEmpty();
    }, 15000));
    EXPECT_EQ(file().count("Call the bank"), 1) << file().constData();
    const qulonglong stays = framedWindow(tarsel, QStringLiteral("Open in Editor failed"));
    ASSERT_NE(stays, 0u) << "the notice stays for later";

    // Once more with the capture window already open when the notice comes
    // up over it: the hotkey still gives it the keys.
    const auto shown = [&](const QString &title) {
        return !x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(tarsel.processId()),
                                              QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')})
                    .isEmpty();
    };
    type(stays, {QStringLiteral("Escape")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(QStringLiteral("Open in Editor failed")); }, 15000));
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+c")});
    ASSERT_NE(framedWindow(tarsel, QStringLiteral("Capture - Tarsel")), 0u);
    type(main, {QStringLiteral("Return")});
    ASSERT_TRUE(reported("[TasksController] Action menu opened", 2)) << output.constData();
    type(main, {QStringLiteral("ctrl+o")});
    ASSERT_NE(framedWindow(tarsel, QStringLiteral("Open in Editor failed")), 0u) << output.constData();
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+c")});
    qulonglong again = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        again = framedWindow(tarsel, QStringLiteral("Capture - Tarsel"));
        return again != 0 && activeWindow() == again;
    }, 15000)) << "the open capture window has the keys";
    x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                  QStringLiteral("Pay the rent")});
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return file().contains("Pay the rent"); }, 30000)) << file().constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(QStringLiteral("Capture - Tarsel")); }, 15000));
    EXPECT_EQ(file().count("Pay the rent"), 1) << file().constData();
    EXPECT_EQ(file().count("Call the bank"), 1) << file().constData();
    EXPECT_TRUE(shown(QStringLiteral("Open in Editor failed"))) << "the notice stays for later";
    EXPECT_EQ(tarsel.state(), QProcess::Running);
}

// A first start: Tarsel launches the real daemons, and the inbox sources'
// first look for reminder lists asks halvorn-bridge before it listens (here
// it takes a few seconds to start, as on a busy machine). The look waits for
// it, and the bridge's list is stored with no Refresh.
TEST_F(UnderWindowManager, AFirstStartFindsTheBridgesReminderListWithoutARefresh)
{
    const QString daemons = QStringLiteral(TARSEL_BIN_DIR "/resources/");
    writeDaemonScript(home, QStringLiteral("halvornd"), "exec '" + (daemons + "halvornd").toUtf8() + "' \"$@\"");
    writeDaemonScript(home, QStringLiteral("halvorn-bridge"),
                      "sleep 3\nexec '" + (daemons + "halvorn-bridge").toUtf8() + "' \"$@\"");
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/reminders/errands/displayname"), "Errands\n"));

    launch(tarsel, home.path());
    ASSERT_NE(framedWindow(tarsel), 0u) << tarsel.readAllStandardError().constData();
    const auto stored = [&] { return home.readFile(QStringLiteral(".config/halvorn/inbox-sources.json")); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored().contains("\"reminders-errands\""); }, 60000))
        << stored().constData();
    EXPECT_EQ(tarsel.state(), QProcess::Running);
}
