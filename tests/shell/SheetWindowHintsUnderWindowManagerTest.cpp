#include "HomeUnderWindowManager.h"
#include "SheetCases.h"

#include "shell/SetupWizardView.h"

#include <QPointer>
#include <QProcess>

#include <functional>
#include <ios>
#include <memory>

// Sheets over the main window on the display that openbox runs: what a sheet
// asks the window manager for, and a sheet minimised all the same.

using namespace GalleryFixture;

namespace SheetWindowHintsUnderWindowManagerTest {

namespace {

// The standard output of one of the display's tools (xprop); empty when it
// failed or did not end.
QByteArray displayTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QByteArray windowProperty(QWidget *window, const char *property)
{
    return displayTool(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), QString::number(window->winId()), QString::fromLatin1(property)});
}

// The actions the window manager offers on `window`, once it has managed
// it (the property is set when openbox frames the window).
QByteArray allowedActions(QWidget *window)
{
    QByteArray actions;
    const bool managed = QTest::qWaitFor([&] {
        actions = windowProperty(window, "_NET_WM_ALLOWED_ACTIONS");
        return actions.contains("_NET_WM_ACTION_CLOSE") || actions.contains("_NET_WM_ACTION_MOVE");
    }, 20000);
    return managed ? actions : QByteArray();
}

bool hiddenByTheWindowManager(QWidget *window)
{
    return windowProperty(window, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN");
}

} // namespace

// The window functions and decorations a window asks for in its Motif hints
// (flags, functions, decorations, ...); empty when it sets none.
QList<qulonglong> motifHints(QWidget *window)
{
    const QByteArray text = windowProperty(window, "_MOTIF_WM_HINTS");
    QList<qulonglong> values;
    if (!text.contains('='))
        return values;
    for (const QByteArray &part : text.mid(text.indexOf('=') + 1).split(','))
        values.append(part.trimmed().toULongLong(nullptr, 0));
    return values;
}

constexpr qulonglong kMotifFunctionsGiven = 0x1;
constexpr qulonglong kMotifDecorationsGiven = 0x2;
constexpr qulonglong kMotifAll = 0x1;
constexpr qulonglong kMotifFunctionMinimise = 0x8, kMotifFunctionMaximise = 0x10;
constexpr qulonglong kMotifDecorationMinimise = 0x20, kMotifDecorationMaximise = 0x40;

class SheetWindowHints : public HomeUnderWindowManager
{
};

// Every kind of sheet (the setup sheet, built apart from the others, among
// them) asks the window manager for no minimise and no maximise, as
// functions and as buttons. (openbox offers minimise on every dialog all the
// same; window managers that heed the hints do not.)
TEST_F(SheetWindowHints, EverySheetAsksForNoMinimiseOrMaximise)
{
    MainView *view = openOnHome();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();

    const auto expectNoMinimise = [](QWidget *sheet) {
        ASSERT_FALSE(allowedActions(sheet).isEmpty()) << "openbox never managed the sheet";
        const QList<qulonglong> hints = motifHints(sheet);
        ASSERT_GE(hints.size(), 3) << windowProperty(sheet, "_MOTIF_WM_HINTS").constData();
        // The functions are what a window manager offers; the buttons, when
        // given (a title bar with no button at all gives none), are drawn.
        EXPECT_TRUE(hints[0] & kMotifFunctionsGiven);
        EXPECT_EQ(hints[1] & (kMotifAll | kMotifFunctionMinimise | kMotifFunctionMaximise), 0u)
            << "functions 0x" << std::hex << hints[1];
        if (hints[0] & kMotifDecorationsGiven) {
            EXPECT_EQ(hints[2] & (kMotifAll | kMotifDecorationMinimise | kMotifDecorationMaximise), 0u)
                << "decorations 0x" << std::hex << hints[2];
        }
    };

    {
        SCOPED_TRACE("setup");
        auto setup = std::make_unique<SetupWizardView>([] {}, window);
        setup->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(setup.get()));
        expectNoMinimise(setup.get());
    }
    ASSERT_NO_FATAL_FAILURE(SheetCases::eachOpened(
        SheetCases::pick({QStringLiteral("task-editor"), QStringLiteral("capture-task"),
                          QStringLiteral("build-project"), QStringLiteral("scheduler"),
                          QStringLiteral("calendar-event"), QStringLiteral("checklist-picker"),
                          QStringLiteral("settings-add-area")}),
        window, [&](const SheetCases::SheetCase &, QWidget *sheet) { expectNoMinimise(sheet->window()); }));
}

// A sheet minimised through the window manager all the same: openbox takes
// the main window along, and whichever way the main window comes back
// (activated by the user, opened again by Tarsel, a second launch), the sheet
// comes back over it with the keys, never the main window alone and blocked.
TEST_F(SheetWindowHints, AMinimisedSheetTakesTheMainWindowAlongAndComesBackWithIt)
{
    MainView *view = openOnHome();
    ASSERT_NE(view, nullptr);
    TarselWindow *window = delegate->mainWindow();
    const struct
    {
        const char *name;
        std::function<bool()> bringBack;
    } ways[] = {
        {"activated", [&] { return xdotool({QStringLiteral("windowactivate"), QString::number(window->winId())}); }},
        {"opened again",
         [&] {
             delegate->openMainWindow();
             return true;
         }},
        {"launched again",
         [&] {
             delegate->applicationShouldHandleReopen();
             return true;
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        auto setup = std::make_unique<SetupWizardView>([] {}, window);
        setup->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(setup.get()));
        ASSERT_FALSE(allowedActions(setup.get()).isEmpty());

        ASSERT_TRUE(xdotool({QStringLiteral("windowminimize"), QString::number(setup->winId())}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return setup->isMinimized(); }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return hiddenByTheWindowManager(window); }, 20000))
            << windowProperty(window, "_NET_WM_STATE").constData();

        ASSERT_TRUE(way.bringBack());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !hiddenByTheWindowManager(window) && !hiddenByTheWindowManager(setup.get());
        }, 20000)) << windowProperty(setup.get(), "_NET_WM_STATE").constData();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == setup.get(); }, 20000));
        // Qt learns of the window manager's change by its own events, which
        // a busy machine can deliver after the properties above changed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !setup->isMinimized() && !window->isMinimized(); }, 20000))
            << "sheet minimised " << setup->isMinimized() << ", window minimised " << window->isMinimized();
    }
}

} // namespace SheetWindowHintsUnderWindowManagerTest
