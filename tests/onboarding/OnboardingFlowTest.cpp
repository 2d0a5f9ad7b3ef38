/*
 * Walks through the first-run setup and checks what each page stores, when the user may move on
 * and when setup counts as finished. OnboardingState keeps the current and the completed steps,
 * OnboardingHostView shows the matching page with its navigation and progress bars, and the pages
 * write choices to Defaults as they are made. The fixture replaces the accessibility check and the
 * alerts by hooks that outlive a test, so they are removed again afterwards. Tests of the folder
 * page reset and advance the state before the host is built, so that it opens on that page.
 */
#include "onboarding/OnboardingState.h"
#include "onboarding/PermissionAlerts.h"
#include "onboarding/PermissionCoordinator.h"
#include "onboarding/views/CompleteStepView.h"
#include "onboarding/views/GTDSetupStepView.h"
#include "onboarding/views/IntegrationsStepView.h"
#include "onboarding/views/OnboardingHostView.h"
#include "onboarding/views/OnboardingNavigationBar.h"
#include "onboarding/views/OnboardingProgressBar.h"
#include "onboarding/views/PermissionRowView.h"
#include "onboarding/views/PermissionsStepView.h"
#include "kit/Contrast.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "support/LogCapture.h"
#include "support/OrdinaryUser.h"
#include "base/SystemUtils.h"
#include "support/FakePrograms.h"
#include "support/TempHome.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

namespace OnboardingFlowTest {

using Step = OnboardingStep;

class OnboardingFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Choices and the completion flag live in Defaults, so values from an earlier test would
        // change which step is shown.
        Defaults::resetForTesting();
        // Accessibility then reads as not granted, whatever the desktop running the tests says.
        AccessibilityTrust::setProbe([] { return false; });
        // Alerts are recorded and answered with 0 at once instead of waiting for a user; the grant
        // on the permissions page goes on past its explanation this way.
        PermissionAlerts::setPresenter([this](const PermissionAlerts::Alert &alert) {
            alerts.append(alert);
            return 0;
        });
    }
    void TearDown() override
    {
        // The presenter captures this fixture and must be gone before the fixture is.
        PermissionAlerts::setPresenter({});
        AccessibilityTrust::setProbe({});
        // One test installs a chooser that refers to its local variables, which no longer exist
        // here.
        GTDSetupStepView::setFolderChooser({});
        Defaults::resetForTesting();
    }

    // No value means the key was never written, which is not the same as a stored empty text; the
    // folder and editor tests rely on the difference.
    std::optional<QString> stored(const char *key) { return Defaults::standard().string(QLatin1String(key)); }
    // Asked afresh for each use: a navigation bar is made for one step, and on a step without a
    // forward button this is null.
    QPushButton *next(OnboardingHostView &host) { return host.navigationBar()->nextButton(); }
    QPushButton *back(OnboardingHostView &host) { return host.navigationBar()->backButton(); }

    TempHome home;
    // Filled by the presenter in the order the alerts come up.
    QList<PermissionAlerts::Alert> alerts;
};

TEST_F(OnboardingFlow, NavigationPerStep)
{
    struct Case
    {
        Step step;
        bool back;
        const char *next; // nullptr: no forward button
        bool enabledWhenTheHostSaysNo; // only the first two steps are gated
    };
    const Case cases[] = {
        {Step::Welcome, false, "Get Started", false},
        {Step::GtdSetup, true, "Continue", false},
        {Step::Permissions, true, "Skip", true},
        {Step::Integrations, true, "Skip", true},
        {Step::Complete, false, nullptr, false},
    };
    for (const Case &c : cases) {
        // Starts with the host saying no, so the enabled state seen below comes from the step
        // alone.
        OnboardingNavigationBar bar(c.step, false, {}, {});
        EXPECT_EQ(bar.backButton() != nullptr, c.back) << OnboardingSteps::rawValue(c.step).toStdString();
        if (!c.next) {
            EXPECT_EQ(bar.nextButton(), nullptr);
            continue;
        }
        ASSERT_TRUE(bar.nextButton());
        EXPECT_EQ(bar.nextButton()->text(), QLatin1String(c.next));
        EXPECT_EQ(bar.nextButton()->isEnabled(), c.enabledWhenTheHostSaysNo) << c.next;
        // Once the host agrees, the button is enabled on every step that has one.
        bar.setCanAdvance(true);
        EXPECT_TRUE(bar.nextButton()->isEnabled());
    }
    // The current step counts as filled: the first step shows 1 bar and the last shows 5.
    const std::pair<Step, int> bars[] = {{Step::Welcome, 1}, {Step::GtdSetup, 2}, {Step::Complete, 5}};
    for (const auto &[step, filled] : bars)
        EXPECT_EQ(OnboardingProgressBar(step).filledBars(), filled);
}

TEST_F(OnboardingFlow, ANewUserWalksThroughAndTheMainWindowOpensOnce)
{
    OnboardingState state;
    state.reset();
    PermissionCoordinator coordinator;
    int completions = 0;
    // Created before the host so that the messages written on finishing are caught.
    LogCapture log;
    OnboardingHostView host([&] { ++completions; }, state, coordinator);
    host.show();

    ASSERT_EQ(host.shownStep(), Step::Welcome);
    EXPECT_EQ(back(host), nullptr);
    EXPECT_TRUE(next(host)->isEnabled());
    next(host)->click();
    ASSERT_EQ(host.shownStep(), Step::GtdSetup);
    EXPECT_EQ(host.progressBar()->filledBars(), 2);
    // The page stores the demo folder as it appears, which enables Continue.
    EXPECT_EQ(stored("gtdDirectory"), QStringLiteral("~/Documents/GTD-Demo"));
    EXPECT_TRUE(next(host)->isEnabled());

    // Back and forth keeps what was completed.
    back(host)->click();
    ASSERT_EQ(host.shownStep(), Step::Welcome);
    EXPECT_EQ(host.progressBar()->filledBars(), 1);
    // Going back lowers the progress bar to 1 but does not take Welcome off the completed steps.
    EXPECT_TRUE(state.completedSteps().count(Step::Welcome));
    // The first of these two clicks leaves Welcome again, the second passes the folder page.
    next(host)->click();

    next(host)->click();
    ASSERT_EQ(host.shownStep(), Step::Permissions);
    next(host)->click();
    ASSERT_EQ(host.shownStep(), Step::Integrations);
    next(host)->click();
    ASSERT_EQ(host.shownStep(), Step::Complete);
    EXPECT_EQ(back(host), nullptr);
    EXPECT_EQ(next(host), nullptr);
    // Reaching the last page does not finish setup. Only its button sets the flag and calls the
    // completion callback.
    EXPECT_FALSE(state.isComplete());
    EXPECT_EQ(completions, 0);

    auto *complete = qobject_cast<CompleteStepView *>(host.stepView());
    ASSERT_TRUE(complete);
    complete->startButton()->click();
    EXPECT_TRUE(state.isComplete());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Defaults::standard().boolean(QStringLiteral("onboardingComplete")), true);
    // The log is flushed before its text is counted, so that no message is still pending.
    Logger::flush();
    EXPECT_EQ(log.text().count(QStringLiteral("GTD configuration saved")), 1);
    EXPECT_EQ(log.text().count(QStringLiteral("Editor preferences saved")), 1);
    // Only the folder was stored on the way: skipping stores no editor.
    EXPECT_FALSE(stored("editor.terminal").has_value());
    EXPECT_FALSE(stored("editor.command").has_value());
}

TEST_F(OnboardingFlow, EveryStepIsPassedWithTheKeyboard)
{
    OnboardingState state;
    state.reset();
    PermissionCoordinator coordinator;
    int completions = 0;
    OnboardingHostView host([&] { ++completions; }, state, coordinator);
    host.show();
    host.activateWindow();
    // Without an active window no widget has the focus, and the loop below would have nothing to
    // press Return on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host, 10000));

    // The step expected after each Return, starting from Welcome.
    const Step order[] = {Step::GtdSetup, Step::Permissions, Step::Integrations, Step::Complete};
    for (Step expected : order) {
        // Asked again on every round, because each new page has to take the keyboard by itself;
        // the test never sets the focus.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "nothing has the keyboard before " << OnboardingSteps::rawValue(expected).toStdString();
        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_EQ(host.shownStep(), expected);
    }
    // On the last page the focus is on the button that finishes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(state.isComplete());
}

TEST_F(OnboardingFlow, AlreadyCompleteShowsTheLastStepWithoutFinishing)
{
    OnboardingState state;
    // Set before the host is built, so the host opens with setup already done.
    state.markComplete();
    PermissionCoordinator coordinator;
    int completions = 0;
    OnboardingHostView host([&] { ++completions; }, state, coordinator);
    host.show();
    // Shown, and every call queued on the way delivered: nothing finished.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // A completion that was merely queued would be delivered here and counted below.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(host.shownStep(), Step::Complete);
    EXPECT_EQ(completions, 0);
    // The Setup Assistant's button finishes again, once.
    qobject_cast<CompleteStepView *>(host.stepView())->startButton()->click();
    EXPECT_EQ(completions, 1);
}

TEST_F(OnboardingFlow, TheGtdFolderIsStoredAsTheUserActs)
{
    OnboardingState state;
    state.reset();
    // One step on from Welcome, so the host opens on the folder page.
    state.advance();
    PermissionCoordinator coordinator;
    OnboardingHostView host({}, state, coordinator);
    host.show();
    auto *page = qobject_cast<GTDSetupStepView *>(host.stepView());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->useDemo());
    EXPECT_FALSE(page->directoryField()->isVisible());

    // Turning the demo off stores the ordinary default folder at once, without waiting for
    // Continue.
    page->demoSwitch()->setChecked(false);
    EXPECT_EQ(stored("gtdDirectory"), QStringLiteral("~/Documents/GTD"));
    EXPECT_TRUE(page->directoryField()->isVisible());
    EXPECT_EQ(page->directoryField()->text(), QStringLiteral("~/Documents/GTD"));

    page->directoryField()->clear();
    // The key remains with an empty text; had it been removed, stored would return no value and
    // this would fail.
    EXPECT_EQ(stored("gtdDirectory"), QString());
    EXPECT_FALSE(next(host)->isEnabled()) << "an empty folder cannot continue";
    QTest::keyClicks(page->directoryField(), QStringLiteral("~/Org"));
    EXPECT_EQ(stored("gtdDirectory"), QStringLiteral("~/Org"));
    EXPECT_TRUE(next(host)->isEnabled());

    const QString chosen = home.filePath(QStringLiteral("Chosen"));
    QDir().mkpath(chosen);
    // The chooser must open at the folder typed last: ~/Org, with the tilde replaced by the home
    // path.
    GTDSetupStepView::setFolderChooser([&](QWidget *, const QString &start) {
        EXPECT_EQ(start, home.filePath(QStringLiteral("Org")));
        return chosen;
    });
    page->selectDirectory();
    EXPECT_EQ(stored("gtdDirectory"), chosen);
    // An empty path is how the chooser reports that the user cancelled.
    GTDSetupStepView::setFolderChooser([](QWidget *, const QString &) { return QString(); });
    page->selectDirectory();
    EXPECT_EQ(stored("gtdDirectory"), chosen) << "a cancelled choice changes nothing";

    // Turning the demo on again replaces even a folder the user picked.
    page->demoSwitch()->setChecked(true);
    EXPECT_EQ(stored("gtdDirectory"), QStringLiteral("~/Documents/GTD-Demo"));
}

TEST_F(OnboardingFlow, AFolderThatCannotBeOneKeepsTheStepWithItsReason)
{
    ASSERT_TRUE(home.writeFile("notes.txt", "not a folder\n"));
    const QString locked = home.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // The folder can be listed and entered, but nothing can be created in it. This is set up
    // before the switch to the other user.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Root may write anywhere: the steps run as an ordinary user, for whom
    // the locked folder is closed.
    OrdinaryUser::run(
        [&] {
            struct Case
            {
                // Put into the field as it stands, with tilde and blanks.
                QString typed;
                QString reason; // a part of the reason shown
            };
            // The reason names the part of the path that is in the way, not the whole path: for
            // notes.txt/a/b it is notes.txt, two levels up. The last two cases tell a folder that
            // cannot be made inside locked from locked itself, which exists but takes no files.
            const Case cases[] = {
                {"Documents/GTD", "full path"},
                {"  ", "full path"},
                {"~/notes.txt", home.filePath("notes.txt") + " is a file, not a folder"},
                {"~/notes.txt/GTD", home.filePath("notes.txt/GTD") + " cannot be created: " + home.filePath("notes.txt")
                                        + " is a file"},
                {home.filePath("notes.txt/a/b"), "cannot be created: " + home.filePath("notes.txt") + " is a file"},
                {"~/locked/GTD", "cannot be created: you may not write to " + locked},
                {"~/locked", "You may not write to " + locked},
            };
            // State and pages are built inside this call so that their checks run with the
            // ordinary user's rights.
            OnboardingState state;
            state.reset();
            state.advance();
            PermissionCoordinator coordinator;
            OnboardingHostView host({}, state, coordinator);
            host.show();
            auto *page = qobject_cast<GTDSetupStepView *>(host.stepView());
            ASSERT_TRUE(page);
            page->demoSwitch()->setChecked(false);
            for (const Case &c : cases) {
                // Changing the text also removes the reason left by the previous case, as the next
                // expectation shows.
                page->directoryField()->setText(c.typed);
                EXPECT_FALSE(page->folderError()->isVisible()) << "no reason before Continue";
                // The path is checked on Continue, not while typing. Even the two blanks get this
                // far, because only an empty field disables the button.
                next(host)->click();
                EXPECT_EQ(host.shownStep(), Step::GtdSetup) << c.typed.toStdString();
                EXPECT_EQ(state.currentStep(), Step::GtdSetup) << c.typed.toStdString();
                EXPECT_TRUE(page->folderError()->isVisible()) << c.typed.toStdString();
                EXPECT_TRUE(page->folderError()->text().contains(c.reason))
                    << c.typed.toStdString() << ": " << page->folderError()->text().toStdString();
                // Stored exactly as typed, so neither trimmed nor expanded.
                EXPECT_EQ(stored("gtdDirectory"), c.typed) << "the choice stays stored for the user to correct";
            }
            // Typing again takes the reason away; a folder that can be made moves on.
            QTest::keyClick(page->directoryField(), Qt::Key_Backspace);
            EXPECT_FALSE(page->folderError()->isVisible());
            page->directoryField()->setText("~/Documents/GTD");
            next(host)->click();
            EXPECT_EQ(host.shownStep(), Step::Permissions);
            // Gives write permission back, so that the cleanup of the temporary home is not held
            // up by this folder.
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        },
        {home.path()});
}

TEST_F(OnboardingFlow, TheDemoFolderIsCheckedToo)
{
    // A plain file named Documents blocks ~/Documents/GTD-Demo, so the folder the page picks by
    // itself cannot be made.
    ASSERT_TRUE(home.writeFile("Documents", "a file where the folder would go\n"));
    OnboardingState state;
    state.reset();
    state.advance();
    PermissionCoordinator coordinator;
    OnboardingHostView host({}, state, coordinator);
    host.show();
    auto *page = qobject_cast<GTDSetupStepView *>(host.stepView());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->useDemo());
    next(host)->click();
    EXPECT_EQ(host.shownStep(), Step::GtdSetup);
    EXPECT_TRUE(page->folderError()->isVisible());
    // The blocking parent is named here too, as for a typed folder.
    EXPECT_TRUE(page->folderError()->text().contains(home.filePath("Documents") + " is a file"));
}

TEST_F(OnboardingFlow, AFolderOfTheUsersOwnStaysUntilTheSwitchIsTurned)
{
    Defaults::standard().setValue(QStringLiteral("gtdDirectory"), QStringLiteral("/srv/org"));
    GTDSetupStepView page;
    page.show();
    // The switch starts on although another folder is stored. Showing the page must not put the
    // demo folder in its place.
    EXPECT_TRUE(page.useDemo());
    EXPECT_EQ(stored("gtdDirectory"), QStringLiteral("/srv/org"));
    // Turning the switch is a choice by the user, so now the stored folder is replaced.
    page.demoSwitch()->setChecked(false);
    EXPECT_EQ(stored("gtdDirectory"), QStringLiteral("~/Documents/GTD"));
}

TEST_F(OnboardingFlow, EditorPicksAreStoredExactly)
{
    // No terminal installed: the first offered one, Ghostty, shows.
    FakePrograms programs;
    // Limits the search to an empty folder, so terminals installed on the test machine do not
    // count.
    qputenv("PATH", programs.dir().toUtf8());
    {
        // The first page is gone before the stored values change below; the second one has to read
        // them anew.
        IntegrationsStepView page;
        EXPECT_EQ(page.shownTerminal(), QStringLiteral("Ghostty"));
        EXPECT_EQ(page.shownEditor(), QStringLiteral("nvim"));
        page.terminalPicker()->setCurrentIndex(page.terminalPicker()->findText(QStringLiteral("WezTerm")));
        // Changing the index from code does not emit activated, which QComboBox sends for a user's
        // choice, so the test emits it.
        Q_EMIT page.terminalPicker()->activated(page.terminalPicker()->currentIndex());
        page.findChild<QAbstractButton *>(QStringLiteral("editor.hx"))->click();
        EXPECT_EQ(stored("editor.terminal"), QStringLiteral("WezTerm"));
        EXPECT_EQ(stored("editor.command"), QStringLiteral("hx"));
    }
    // Stands for settings made outside this page; micro is not among the editors it offers.
    Defaults::standard().setValue(QStringLiteral("editor.terminal"), QStringLiteral("xterm"));
    Defaults::standard().setValue(QStringLiteral("editor.command"), QStringLiteral("micro"));
    IntegrationsStepView page;
    EXPECT_EQ(page.shownTerminal(), QStringLiteral("xterm"));
    // No editor segment is chosen for micro, and the stored value stays: showing the page must not
    // overwrite it.
    EXPECT_EQ(page.shownEditor(), QString());
    EXPECT_EQ(stored("editor.terminal"), QStringLiteral("xterm"));
    EXPECT_EQ(stored("editor.command"), QStringLiteral("micro"));
}

TEST_F(OnboardingFlow, PermissionRowsShowTheStateOfTheirFolder)
{
    // Calendar granted, Reminders blocked by a plain file, Contacts missing.
    QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/calendars")));
    // A plain file where the folder belongs is what turns the row to Denied; a missing folder
    // leaves it undecided.
    home.writeFile(QStringLiteral(".local/share/halvorn/reminders"), "x");
    PermissionCoordinator coordinator;
    PermissionsStepView page(&coordinator);
    page.show();
    ASSERT_EQ(page.rows().size(), 4);
    // In row order: accessibility, calendar, reminders, contacts. The grant button is missing only
    // where access is already there.
    const std::pair<PermissionState, bool> expected[] = {
        {PermissionState::NotDetermined, true}, // accessibility, no X11 here
        {PermissionState::Authorized, false},
        {PermissionState::Denied, true},
        {PermissionState::NotDetermined, true},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page.rows()[i]->shownState(), expected[i].first) << i;
        EXPECT_EQ(page.rows()[i]->grantButton()->isVisible(), expected[i].second) << i;
    }

    // Grant on Contacts: the explanation, then the folder, then the row.
    page.rows()[3]->grantButton()->click();
    // The row changes some time after the click, so its state is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.rows()[3]->shownState() == PermissionState::Authorized; }, 10000));
    EXPECT_FALSE(page.rows()[3]->grantButton()->isVisible());
    ASSERT_FALSE(alerts.isEmpty());
    // The explanation was the first alert; the presenter's immediate answer let the grant go on to
    // create the folder.
    EXPECT_EQ(alerts.first().message, QStringLiteral("Contacts Access"));
}

// The terminals offered are the ones Linux has, the installed ones first, and
// the one shown before any pick is the one "Open in Editor" would use: an
// installed one.
TEST_F(OnboardingFlow, TheTerminalsOfferedAreLinuxOnesInstalledFirst)
{
    FakePrograms programs;
    qputenv("PATH", programs.dir().toUtf8());
    // The one program on PATH, so xterm has to move ahead of all terminals that are not installed.
    programs.addRecorder(QStringLiteral("xterm"));
    IntegrationsStepView page;
    EXPECT_EQ(page.shownTerminal(), QStringLiteral("xterm"));
    EXPECT_EQ(page.terminalPicker()->itemText(0), QStringLiteral("xterm"));
    // A macOS terminal must not be offered; -1 means not found.
    EXPECT_EQ(page.terminalPicker()->findText(QStringLiteral("iTerm")), -1);
    for (const char *offered : {"GNOME Terminal", "Konsole", "Kitty", "Alacritty", "WezTerm", "Ghostty"})
        EXPECT_GE(page.terminalPicker()->findText(QLatin1String(offered)), 0) << offered;
    EXPECT_EQ(SystemUtils::chosenTerminal(), page.shownTerminal());

    // A pick that is not installed is said under the picker at once, not
    // first at the first "Open in Editor"; an installed one clears it.
    EXPECT_TRUE(page.terminalWarning()->isHidden());
    // The order matters: Kitty brings the warning up, and xterm then has to take it away.
    for (const char *pick : {"Kitty", "xterm"}) {
        SCOPED_TRACE(pick);
        const int index = page.terminalPicker()->findText(QLatin1String(pick));
        page.terminalPicker()->setCurrentIndex(index);
        Q_EMIT page.terminalPicker()->activated(index);
        const bool installed = QLatin1String(pick) == QLatin1String("xterm");
        EXPECT_EQ(page.terminalWarning()->isHidden(), installed);
        EXPECT_EQ(page.terminalWarning()->text(),
                  installed ? QString() : QStringLiteral("Kitty is not installed: Open in Editor cannot start it"));
    }
}

// The editor segments read in both themes, the theme the page was built in
// and the one switched to while it shows: the text of each segment not
// chosen reaches body text contrast on the page's background.
TEST_F(OnboardingFlow, TheEditorSegmentsReadInBothThemes)
{
    ThemeManager themes;
    // The page is built in the light theme, so the first round below tests a change while it is
    // showing and the second the way back.
    themes.setTheme(themes.theme(QStringLiteral("light")));
    auto *page = new IntegrationsStepView;
    ThemeAwareView view(page, &themes);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const char *id : {"tokyo-night", "light"}) {
        SCOPED_TRACE(id);
        themes.setTheme(themes.theme(QLatin1String(id)));
        // Lets queued style and palette changes arrive before the colours are read.
        QCoreApplication::processEvents();
        // Read after the change, so the text is measured against the background now in use.
        const Theme &theme = ThemeAwareView::themeFor(page);
        int unchosen = 0;
        for (QAbstractButton *segment : page->editorPicker()->buttons()) {
            if (segment->isChecked())
                continue;
            ++unchosen;
            const QColor text = segment->palette().color(QPalette::ButtonText);
            EXPECT_GE(Contrast::ratio(text, theme.background()), Contrast::bodyText) << segment->text().toStdString();
        }
        // Without this count the test would also pass if the picker had no segments and nothing
        // had been measured.
        EXPECT_GE(unchosen, 5);
    }
}

} // namespace OnboardingFlowTest
