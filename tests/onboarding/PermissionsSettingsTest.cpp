/*
 * Drives the permissions settings tab through its widgets and methods while the world around it is
 * replaced: alerts are answered from a queue, hotkeys, export and quitting go through hooks, and a
 * probe stands in for the X11 check. The fixture installs these before each of its tests and
 * records what the tab asked of them, so a test sets the answers, acts, and then reads the
 * records. Where the real permissions are used, files and folders in a temporary home decide their
 * states. Refreshes and folder requests answer through the event loop, so the tests wait for them.
 * The last test saves a picture of the tab in two themes and checks texts and colours on it.
 */
#include "onboarding/BasePermission.h"
#include "onboarding/OnboardingState.h"
#include "onboarding/PermissionAlerts.h"
#include "onboarding/PermissionCoordinator.h"
#include "onboarding/PermissionPreferencesStore.h"
#include "onboarding/views/PermissionSettingRow.h"
#include "onboarding/views/PermissionsSettingsView.h"
#include "onboarding/views/StatusBadge.h"
#include "base/L.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "support/LogCapture.h"
#include "support/QueuedCalls.h"
#include "support/SavedPicture.h"
#include "support/ShownInTheme.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace PermissionsSettingsTest {

// A permission whose state the test chooses and which asking does not change. request answers
// before it returns, and openSystemSettings only counts, so nothing outside the test is touched.
class FixedPermission : public BasePermission
{
public:
    FixedPermission(const QString &id, PermissionState state, bool required = false)
        : BasePermission(id, [] { return QStringLiteral("Fixed"); }, [] { return QStringLiteral("For tests."); }, QStringLiteral("gear"), required)
        , state(state)
    {
    }
    PermissionState currentState() const override { return state; }
    PermissionState checkState() override { return state; }
    void request(Completion completion) override { completion(state); }
    void openSystemSettings() override { ++settingsOpened; }

    PermissionState state;
    int settingsOpened = 0;
};

// The members start on the failing side: no trust, no registered hotkeys, no exported file. A test
// switches on just what it needs.
class PermissionsTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        AccessibilityTrust::setProbe([this] { return trusted.load(); });
        PermissionAlerts::setPresenter([this](const PermissionAlerts::Alert &alert) {
            alerts.append(alert);
            // Takes the answers from the front. Once they run out an alert gets -1, which is no
            // button, so an unexpected alert chooses nothing and still shows up in the list.
            return answers.isEmpty() ? -1 : answers.takeFirst();
        });
        PermissionsSettingsView::Hooks hooks;
        hooks.hotkeysRegistered = [this] { return registered; };
        // Counts the attempt and hands back the prepared text. It leaves registered alone, so a
        // test sets the outcome and the registered state separately.
        hooks.registerHotkeys = [this] {
            ++registrations;
            return status;
        };
        hooks.exportDiagnostics = [this] { return exported; };
        hooks.revealFile = [this](const QString &path) { revealed.append(path); };
        hooks.quit = [this] { ++quits; };
        PermissionsSettingsView::setHooks(std::move(hooks));
    }
    // The callbacks capture this and are held outside the fixture. They are taken out here because
    // a call after the fixture is gone would reach a dead object.
    void TearDown() override
    {
        PermissionAlerts::setPresenter({});
        PermissionsSettingsView::setHooks({});
        AccessibilityTrust::setProbe({});
        Defaults::resetForTesting();
    }
    // Gives the headings in the order shown, so one comparison checks which alerts came and that
    // no others did.
    QStringList alertMessages() const
    {
        QStringList messages;
        for (const PermissionAlerts::Alert &alert : alerts)
            messages << alert.message;
        return messages;
    }

    TempHome home;
    // Atomic, so that the probe can also read it from a thread other than the test's.
    std::atomic<bool> trusted = false;
    bool registered = false;
    QString status = QStringLiteral("NOT REGISTERED");
    int registrations = 0;
    int quits = 0;
    // No value stands for an export that failed.
    std::optional<QString> exported;
    QStringList revealed;
    QList<PermissionAlerts::Alert> alerts;
    // Button positions counted from 0 in the order of an alert's buttons. They must be queued
    // before the action that shows the alert.
    QList<int> answers;
};

TEST_F(PermissionsTab, RowsShowStateBadgeAndOneAction)
{
    std::vector<std::unique_ptr<Permission>> list;
    // The list takes ownership. The raw pointers are kept to read the counter later and hold only
    // as long as the coordinator lives.
    auto *granted = new FixedPermission(QStringLiteral("granted"), PermissionState::Authorized);
    auto *restricted = new FixedPermission(QStringLiteral("restricted"), PermissionState::Restricted, true);
    list.emplace_back(granted);
    list.emplace_back(restricted);
    PermissionCoordinator coordinator(std::move(list));
    PermissionsSettingsView tab(coordinator);
    // isVisible is false for a child of a hidden window, so the button checks need the tab to be
    // shown first.
    tab.show();
    ASSERT_EQ(tab.rows().size(), 2);
    PermissionSettingRow *first = tab.rows()[0];
    PermissionSettingRow *second = tab.rows()[1];
    EXPECT_EQ(first->badge()->accessibleName(), QStringLiteral("Granted"));
    EXPECT_TRUE(first->settingsButton()->isVisible());
    EXPECT_FALSE(first->grantButton()->isVisible());
    // A permission that is not required has no tag at all, hence null and not a hidden label.
    EXPECT_EQ(first->requiredTag(), nullptr);
    first->settingsButton()->click();
    EXPECT_EQ(granted->settingsOpened, 1);

    EXPECT_EQ(second->badge()->accessibleName(), QStringLiteral("Restricted"));
    // A restricted row offers the grant button in place of the settings button, the reverse of the
    // granted row above.
    EXPECT_TRUE(second->grantButton()->isVisible());
    EXPECT_FALSE(second->settingsButton()->isVisible());
    ASSERT_TRUE(second->requiredTag());
    EXPECT_EQ(second->requiredTag()->text(), QStringLiteral("Required"));
}

TEST_F(PermissionsTab, AGrantThatEndsWithoutAccessOffersTheSettings)
{
    PermissionCoordinator coordinator;
    // A plain file where the reminders folder belongs: the request is denied.
    home.writeFile(QStringLiteral(".local/share/halvorn/reminders"), "x");
    PermissionsSettingsView tab(coordinator);
    tab.show();
    // Rows keep the order accessibility, calendar, reminders, contacts, so 2 is reminders and 3 is
    // contacts. The assertion below stops the test if that order changes.
    PermissionSettingRow *reminders = tab.rows()[2];
    ASSERT_EQ(reminders->permission()->identifier(), QStringLiteral("reminders"));

    answers = {0, 1}; // Grant Access, then Not Now on the offer
    reminders->grantButton()->click();
    // The second alert appears only after the denied request has answered through the event loop,
    // so click() alone is not enough.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 2; }, 10000));
    EXPECT_EQ(alertMessages(), (QStringList{"Reminders Access", "Reminders Access"}));
    EXPECT_EQ(alerts[1].buttons, (QStringList{"Open System Settings", "Not Now"}));
    EXPECT_TRUE(alerts[1].informativeText.startsWith(QStringLiteral("To grant reminders access")));
    EXPECT_FALSE(reminders->isRequesting());
    EXPECT_EQ(reminders->currentState(), PermissionState::Denied);

    // Asked today already: the prompt is skipped, and the offer follows at once.
    alerts.clear();
    QList<std::pair<QString, QString>> opened;
    PermissionAlerts::setSettingsOpener(
        [&](const QString &identifier, const QString &folder) { opened.append({identifier, folder}); });
    // This one answer goes to the offer, whose button 0 opens the settings. Alert and opening both
    // happen inside click(), so no wait is needed.
    answers = {0};
    reminders->grantButton()->click();
    EXPECT_EQ(alertMessages(), QStringList{"Reminders Access"});
    EXPECT_EQ(opened.size(), 1);
    // The opener refers to the local list and TearDown does not clear it, so it has to be taken
    // out here.
    PermissionAlerts::setSettingsOpener({});

    // A declined explanation leads to the offer too.
    alerts.clear();
    // Button 1 declines the explanation and then the offer. Contacts has not been asked for yet,
    // so here the explanation does come first.
    answers = {1, 1};
    tab.rows()[3]->grantButton()->click();
    EXPECT_EQ(alertMessages(), (QStringList{"Contacts Access", "Contacts Access"}));
    EXPECT_EQ(alerts[0].buttons.first(), QStringLiteral("Grant Access"));
    EXPECT_EQ(alerts[1].buttons.first(), QStringLiteral("Open System Settings"));
}

TEST_F(PermissionsTab, EachAppearanceRefreshesTheStates)
{
    PermissionCoordinator coordinator;
    PermissionsSettingsView tab(coordinator);
    // Made before show(), so that the signal of the first refresh cannot be missed.
    QSignalSpy changed(&coordinator, &PermissionCoordinator::changed);
    tab.show();
    // The first refresh must be over before the folder is made. Otherwise it could find the folder
    // itself, and the second showing would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, 10000));
    // The folder appears while the tab is hidden; the next showing sees it.
    tab.hide();
    QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/calendars")));
    tab.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 2; }, 10000));
    EXPECT_EQ(tab.appearanceRefreshes(), 2);
    EXPECT_EQ(tab.rows()[1]->currentState(), PermissionState::Authorized);
}

TEST_F(PermissionsTab, ResetPreferencesIsConfirmedAndTheButtonRestsHalfASecond)
{
    // The decline makes shouldPrompt false beforehand, so the true read after the click shows that
    // the reset reached the store.
    PermissionPreferencesStore::shared().recordSkip(QStringLiteral("calendar"));
    PermissionCoordinator coordinator;
    PermissionsSettingsView tab(coordinator);
    tab.show();
    QElapsedTimer clock;
    clock.start();
    tab.resetPreferencesButton()->click();
    // Read before the event loop runs again: the button is already off and the store already
    // cleared. The half second delays only the button's return, not the reset.
    EXPECT_FALSE(tab.resetPreferencesButton()->isEnabled());
    EXPECT_TRUE(PermissionPreferencesStore::shared().loadPreference(QStringLiteral("calendar")).shouldPrompt());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.resetPreferencesButton()->isEnabled(); }, 10000));
    // A 500 ms timer that fires 5 % early ends at 475 ms, which still clears this bound.
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_EQ(tab.resetMessage()->text(), QStringLiteral("✓ Preferences reset"));
    EXPECT_TRUE(tab.resetMessage()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.resetMessage()->isVisible(); }, 10000));
    // Half a second, then two: Qt's coarse timers may each fire 5 % early.
    EXPECT_GE(clock.elapsed(), 2350);
}

TEST_F(PermissionsTab, ResetOnboardingAsksThenOpensTheSetupAssistant)
{
    PermissionCoordinator coordinator;
    PermissionsSettingsView tab(coordinator);
    // Onboarding has to start out complete, or the check after the cancel could not tell a reset
    // from no change.
    OnboardingState::shared().markComplete();
    int opened = 0;
    QObject observer;
    NotificationCenter::instance().observe(QStringLiteral("openSetupAssistant"), &observer,
                                           [&](const Notification &) { ++opened; });
    // Button 1 cancels and button 0 confirms; the same tab goes through both.
    answers = {1};
    tab.resetOnboarding();
    EXPECT_EQ(alertMessages(), QStringList{"Reset Onboarding?"});
    EXPECT_TRUE(OnboardingState::shared().isComplete()) << "cancel changes nothing";
    EXPECT_EQ(opened, 0);
    answers = {0};
    tab.resetOnboarding();
    EXPECT_FALSE(OnboardingState::shared().isComplete());
    EXPECT_EQ(OnboardingState::shared().currentStep(), OnboardingStep::Welcome);
    EXPECT_EQ(opened, 1);
}

TEST_F(PermissionsTab, HotkeyTestWithoutAnX11SessionOnlyExplains)
{
    PermissionCoordinator coordinator;
    PermissionsSettingsView tab(coordinator);
    LogCapture log;
    answers = {2};
    // trusted is still false, so the tab stops at the explanation: it neither calls the register
    // hook nor logs a test.
    tab.testHotkeys();
    EXPECT_EQ(registrations, 0);
    EXPECT_EQ(alertMessages(), QStringList{"Global Hotkeys Need an X11 Session"});
    // Lines may still be waiting to be written, and without the flush a missing line would prove
    // nothing.
    Logger::flush();
    EXPECT_FALSE(log.text().contains(QStringLiteral("User tested hotkeys")));
}

TEST_F(PermissionsTab, AFailedRegistrationNamesItsStatusAndCanTryAgain)
{
    trusted = true;
    status = QStringLiteral("REGISTERED BUT NO KEY GRABS");
    PermissionCoordinator coordinator;
    PermissionsSettingsView tab(coordinator);
    answers = {1, 2}; // Try Again in 2s, then Cancel
    // Button 1 puts the next attempt off instead of making it inside this call, which is why only
    // one alert has been shown on return.
    tab.testHotkeys();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("✗ Hotkeys Failed"));
    EXPECT_TRUE(alerts[0].informativeText.contains(QStringLiteral("Status: REGISTERED BUT NO KEY GRABS")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return registrations == 2; }, 10000));
    // The second attempt shows its alert within the same call that registers, so the alert is
    // there once the wait ends. Its answer 2 cancels, and no third attempt follows.
    EXPECT_EQ(alerts.size(), 2);

    status = QStringLiteral("REGISTERED & ACTIVE");
    registered = true;
    tab.testHotkeys();
    EXPECT_EQ(alerts.last().message, QStringLiteral("✓ Hotkeys Active"));
    // The status line changes only when checked.
    EXPECT_FALSE(tab.hotkeysActive());
    tab.checkHotkeyStatus();
    EXPECT_TRUE(tab.hotkeysActive());
}

TEST_F(PermissionsTab, MonitoringWhileGrantedClosesAndSaysSo)
{
    // The grant is in place before monitoring starts, so there is no change of state to wait for.
    trusted = true;
    PermissionCoordinator coordinator;
    PermissionsSettingsView tab(coordinator);
    tab.show();
    tab.startPermissionMonitoring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 1; }, 10000));
    EXPECT_EQ(alerts[0].message, QStringLiteral("✓ Permission Granted!"));
    // The box may be gone or merely hidden by now, and either counts as closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tab.monitoringAlert() || !tab.monitoringAlert()->isVisible(); }, 10000));
}

TEST_F(PermissionsTab, ExportRevealsTheFileOrSaysItFailed)
{
    PermissionCoordinator coordinator;
    PermissionsSettingsView tab(coordinator);
    tab.exportLogs();
    EXPECT_EQ(alertMessages(), QStringList{"Export Failed"});
    EXPECT_TRUE(revealed.isEmpty());
    // No file is written at this path. The test only follows the string from the export hook to
    // the reveal hook.
    exported = home.filePath(QStringLiteral("log.txt"));
    tab.exportLogs();
    EXPECT_EQ(revealed, QStringList{*exported});
}

TEST_F(PermissionsTab, DebugReportListsEveryState)
{
    // Only contacts gets its folder, so the report has to show one granted entry beside three
    // undetermined ones.
    QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/contacts")));
    PermissionCoordinator coordinator;
    PermissionsSettingsView tab(coordinator);
    // The tab is never shown here, so the report cannot lean on the refresh that showing it
    // starts.
    const QString report = tab.debugReport();
    EXPECT_TRUE(report.startsWith(QStringLiteral("RAW API STATES:\n\nAccessibility:\n• X11 key grabs work = false")));
    EXPECT_TRUE(report.contains(QStringLiteral("Contacts:\n• Folder = ") + home.filePath(QStringLiteral(".local/share/halvorn/contacts"))
                                + QStringLiteral("\n• Status = 3\n• State: GRANTED ✓\n\n---\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("Tarsel Permission States:\n• accessibility: notDetermined\n• calendar: "
                                               "notDetermined\n• reminders: notDetermined\n• contacts: authorized")));
}

// Runs without the fixture, so it sets up its own home, defaults and probe and puts the last two
// back at the end. No alert or hook is replaced, as no button is pressed.
TEST(PermissionsTabScreenshots, BothThemes)
{
    TempHome home;
    Defaults::resetForTesting();
    AccessibilityTrust::setProbe([] { return false; });
    QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/calendars")));
    home.writeFile(QStringLiteral(".local/share/halvorn/reminders"), "x");
    const QString dir = QStringLiteral(TARSEL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ThemeManager themes;
    PermissionCoordinator coordinator;
    for (const char *id : {"tokyo-night", "light"}) {
        themes.setTheme(themes.theme(QLatin1String(id)));
        auto *tab = new PermissionsSettingsView(coordinator);
        ThemeAwareView page(tab, &themes);
        page.resize(640, 900);
        page.show();
        // The spy may come after show() because the refresh answers from the event loop, which
        // does not run between these lines.
        QSignalSpy changed(&coordinator, &PermissionCoordinator::changed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 1; }, 10000));
        QueuedCalls::deliver();
        const SavedPicture shot(&page, dir, QStringLiteral("permissions-tab-") + QLatin1String(id));
        EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
        const Theme &theme = ThemeAwareView::themeFor(tab);
        // Stops before any colour is compared if the tab resolves to a theme other than the one
        // just set.
        ASSERT_EQ(theme.id(), QLatin1String(id));
        // The heading in the theme's text colour over the sections, on the
        // theme's surface.
        expectShownInTheme(shot, tab, theme,
                           {L::Permissions::title(), L::Permissions::appPermissions(), L::Permissions::resetSection(),
                            L::Permissions::onboardingSection(), L::Permissions::diagnosticsSection()},
                           QPoint(2, tab->height() - 3));
        // Each permission's row names it and its badge reads the state the
        // home gives it: the calendars' folder is there, the reminders'
        // path is a file, the others were never asked for.
        const QHash<QString, PermissionState> expected{{"accessibility", PermissionState::NotDetermined},
                                                       {"calendar", PermissionState::Authorized},
                                                       {"reminders", PermissionState::Denied},
                                                       {"contacts", PermissionState::NotDetermined}};
        const QList<PermissionSettingRow *> rows = tab->findChildren<PermissionSettingRow *>();
        ASSERT_EQ(rows.size(), expected.size());
        for (const PermissionSettingRow *row : rows) {
            const QString name = row->permission()->identifier();
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(expected.contains(name));
            EXPECT_TRUE(shot.textsOn(row).contains(row->permission()->displayName()))
                << shot.textsOn(row).join(" | ").toStdString();
            EXPECT_EQ(row->badge()->state(), expected.value(name));
            EXPECT_EQ(shot.textsOn(row->badge()), QStringList{StatusBadge::text(expected.value(name))});
            // Denied and undetermined rows both keep the grant button; only the authorized
            // calendar row loses it.
            EXPECT_EQ(row->grantButton()->isVisible(), expected.value(name) != PermissionState::Authorized);
        }
    }
    AccessibilityTrust::setProbe({});
    Defaults::resetForTesting();
}

} // namespace PermissionsSettingsTest
