/*
 * Tests the permissions themselves and the monitor that polls for a grant. Calendar, reminders and
 * contacts take their state from what lies at their root path, accessibility takes it from a
 * replaceable probe. Requests are followed from the call through any alert to the callback and the
 * record left in the preferences store. Probe, alert presenter, settings opener and string table
 * belong to the whole process, so whatever a test replaces is put back by the fixture, by a
 * helper's destructor or by the test itself.
 */
#include "onboarding/AccessibilityPermission.h"
#include "onboarding/CalendarPermission.h"
#include "onboarding/ContactsPermission.h"
#include "onboarding/PermissionAlerts.h"
#include "onboarding/PermissionMonitor.h"
#include "onboarding/PermissionPreferencesStore.h"
#include "onboarding/RemindersPermission.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "support/LogCapture.h"
#include "support/OrdinaryUser.h"
#include "support/TempHome.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

#include <unistd.h>

namespace SystemPermissionsTest {

// Answers every alert with a fixed button and keeps what was shown.
struct AlertScript
{
    // The presenter captures this, so the object must stay in place for as long as alerts can be
    // shown. The destructor takes the presenter out again.
    AlertScript(int answer = 0)
    {
        PermissionAlerts::setPresenter([this, answer](const PermissionAlerts::Alert &alert) {
            shown.append(alert);
            return answer;
        });
    }
    ~AlertScript() { PermissionAlerts::setPresenter({}); }
    QList<PermissionAlerts::Alert> shown;
};

class SystemPermissions : public ::testing::Test
{
protected:
    void SetUp() override { Defaults::resetForTesting(); }
    // Runs even when a failed ASSERT ends a test early, so no probe is carried over into the next
    // one.
    void TearDown() override
    {
        AccessibilityTrust::setProbe({});
        Defaults::resetForTesting();
    }
    QString calendars() const { return home.filePath(QStringLiteral(".local/share/halvorn/calendars")); }

    TempHome home;
};

// The folder forms of Calendar, Reminders and Contacts, over real folders.
TEST_F(SystemPermissions, FolderStatesFollowTheRootOnDisk)
{
    CalendarPermission calendar;
    RemindersPermission reminders;
    ContactsPermission contacts;
    ASSERT_EQ(calendar.root(), calendars());
    EXPECT_EQ(reminders.root(), home.filePath(QStringLiteral(".local/share/halvorn/reminders")));
    EXPECT_EQ(contacts.root(), home.filePath(QStringLiteral(".local/share/halvorn/contacts")));

    struct Case
    {
        const char *name;
        // Puts at the given path whatever the case needs. It starts from an empty spot, because
        // the loop below clears the path first.
        std::function<void(const QString &root)> make;
        PermissionState expected;
    };
    const Case cases[] = {
        {"missing", [](const QString &) {}, PermissionState::NotDetermined},
        {"readable and writable folder", [](const QString &root) { QDir().mkpath(root); },
         PermissionState::Authorized},
        {"a plain file where the folder belongs",
         [](const QString &root) {
             // Only the parent folder is made; the root itself has to become a file.
             QDir().mkpath(QFileInfo(root).absolutePath());
             QFile file(root);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         PermissionState::Denied},
        {"a link to nowhere",
         [](const QString &root) {
             QDir().mkpath(QFileInfo(root).absolutePath());
             // A check for existence that follows links would call this path missing. Denied is
             // expected because the link itself occupies the place where the folder belongs.
             ASSERT_TRUE(QFile::link(root + QStringLiteral(".gone"), root));
         },
         PermissionState::Denied},
    };
    for (const Case &c : cases) {
        for (FolderPermission *permission : std::initializer_list<FolderPermission *>{&calendar, &reminders, &contacts}) {
            const QString root = permission->root();
            // Clears what the previous case left in whichever form: this call takes a file or a
            // link, the next one a folder. Without it a leftover would decide the next state.
            QFile::remove(root);
            QDir(root).removeRecursively();
            c.make(root);
            EXPECT_EQ(permission->checkState(), c.expected) << c.name << " " << permission->identifier().toStdString();
            // Read after checkState on purpose: the state handed out without a new check has to
            // agree with the one just found.
            EXPECT_EQ(permission->currentState(), c.expected) << c.name;
        }
    }
}

// Root may write into any folder: the refusal is checked as an ordinary user.
TEST_F(SystemPermissions, AReadOnlyFolderIsDenied)
{
    OrdinaryUser::run(
        [] {
            CalendarPermission calendar;
            ASSERT_TRUE(QDir().mkpath(calendar.root()));
            // The folder can still be listed and entered, but nothing can be created in it.
            // Reading alone is therefore not enough for Authorized.
            ASSERT_TRUE(QFile::setPermissions(calendar.root(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            EXPECT_EQ(calendar.checkState(), PermissionState::Denied);
            // Nothing but the write bit changes between the two checks, so the denial came from
            // that bit alone, and the same object notices its return.
            QFile::setPermissions(calendar.root(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            EXPECT_EQ(calendar.checkState(), PermissionState::Authorized);
        },
        {home.path()});
}

TEST_F(SystemPermissions, TheRootNamedInTheBridgeSettingsCounts)
{
    // Written before the permissions are made. The first root tests a leading tilde and a trailing
    // slash: ~/Cards/ has to come out as Cards inside the home, without the slash. The second is
    // absolute and has to stay as it is.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/bridge.json"),
                               R"({"contacts_root": "~/Cards/", "calendars_root": "/nonexistent-tarsel/cal"})"));
    ContactsPermission contacts;
    CalendarPermission calendar;
    EXPECT_EQ(contacts.root(), home.filePath(QStringLiteral("Cards")));
    EXPECT_EQ(calendar.root(), QStringLiteral("/nonexistent-tarsel/cal"));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Cards"))));
    EXPECT_EQ(contacts.checkState(), PermissionState::Authorized);
    // The default folder does not count once another is named.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/calendars"))));
    EXPECT_EQ(calendar.checkState(), PermissionState::NotDetermined);
}

TEST_F(SystemPermissions, ARequestCreatesAMissingRootPrivateToTheUser)
{
    ContactsPermission contacts;
    ASSERT_EQ(contacts.checkState(), PermissionState::NotDetermined);
    // A decline is recorded first, so that the last check can see the granted request clear it.
    PermissionPreferencesStore::shared().recordSkip(QStringLiteral("contacts"));

    std::optional<PermissionState> result;
    QThread *thread = nullptr;
    contacts.request([&](PermissionState state) {
        result = state;
        thread = QThread::currentThread();
    });
    EXPECT_FALSE(result.has_value()) << "the request answers later, on the main thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(*result, PermissionState::Authorized);
    // The answer has to arrive on the application's main thread, because Qt widgets may be touched
    // only from there.
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_TRUE(QFileInfo(contacts.root()).isDir());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask drops the owner's bits. With none of the six group and other bits left, the folder
    // is open to its owner alone, as with mode 0700.
    EXPECT_EQ(QFile::permissions(contacts.root()) & others, QFileDevice::Permissions());
    const PermissionUserPreference preference = PermissionPreferencesStore::shared().loadPreference(QStringLiteral("contacts"));
    EXPECT_EQ(preference.promptCount, 1);
    EXPECT_TRUE(preference.hasBeenPrompted);
    EXPECT_FALSE(preference.userSkipped) << "a granted request clears the decline";
}

TEST_F(SystemPermissions, ARequestLeavesSomethingElseAtTheRootAlone)
{
    RemindersPermission reminders;
    // A file at the root makes the state Denied. The request may neither replace nor empty it,
    // which the comparison of its bytes below confirms.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/reminders"), "not a folder\n"));
    std::optional<PermissionState> result;
    reminders.request([&](PermissionState state) { result = state; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(*result, PermissionState::Denied);
    EXPECT_EQ(home.readFile(QStringLiteral(".local/share/halvorn/reminders")), QByteArray("not a folder\n"));
    // A request that ends in a denial still counts as one of the prompts.
    EXPECT_EQ(PermissionPreferencesStore::shared().loadPreference(QStringLiteral("reminders")).promptCount, 1);
}

TEST_F(SystemPermissions, OpeningSettingsNamesTheFolderOnlyWhenItExists)
{
    QList<std::pair<QString, QString>> opened;
    PermissionAlerts::setSettingsOpener(
        [&](const QString &identifier, const QString &folder) { opened.append({identifier, folder}); });
    CalendarPermission calendar;
    AccessibilityPermission accessibility;
    // Called once before the folder exists and once after, so the same permission passes first an
    // empty folder and then its root. Accessibility has no folder to pass.
    calendar.openSystemSettings();
    QDir().mkpath(calendar.root());
    calendar.openSystemSettings();
    accessibility.openSystemSettings();
    // The opener refers to the local list and the fixture does not clear it, so it is removed
    // before the list goes away.
    PermissionAlerts::setSettingsOpener({});
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("calendar"), QString()},
        {QStringLiteral("calendar"), calendar.root()},
        {QStringLiteral("accessibility"), QString()},
    };
    EXPECT_EQ(opened, expected);
}

// A permission made while the interface was English (the coordinator's live
// as long as the process) names itself and its purpose in the language of
// the string table in use when it is read.
TEST(PermissionTexts, FollowTheStringTableInUse)
{
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish);
    AccessibilityPermission accessibility;
    CalendarPermission calendar;
    RemindersPermission reminders;
    ContactsPermission contacts;
    const QList<Permission *> permissions{&accessibility, &calendar, &reminders, &contacts};
    // The texts are read from the same objects that are read again later, so a difference can come
    // only from the table.
    QStringList english;
    for (Permission *permission : permissions)
        english << permission->displayName() << permission->purpose();
    LanguageManager::setActiveTable(*danish);
    for (Permission *permission : permissions) {
        const QString id = permission->identifier();
        // The identifier is part of the key: calendar is looked up under
        // permissions.calendar.displayName and permissions.calendar.purpose.
        EXPECT_EQ(permission->displayName(), *danish->value(QStringLiteral("permissions.%1.displayName").arg(id)));
        EXPECT_EQ(permission->purpose(), *danish->value(QStringLiteral("permissions.%1.purpose").arg(id)));
    }
    // An empty table brings the English texts back, as the comparison with the first list shows.
    LanguageManager::setActiveTable(StringTable());
    QStringList again;
    for (Permission *permission : permissions)
        again << permission->displayName() << permission->purpose();
    EXPECT_EQ(again, english);
}

// Global key grabs work on an X11 session and nowhere else.
TEST(AccessibilitySession, X11SessionsFromTheEnvironment)
{
    struct Case
    {
        const char *name;
        QStringList variables;
        bool x11;
    };
    // QT_QPA_PLATFORM outweighs the session: xcb makes a Wayland session count as X11, and
    // offscreen rules X11 out although a display is set. Options after the colon do not matter, so
    // xcb:nomitshm counts as xcb. Where that variable is unset, a missing DISPLAY or a present
    // WAYLAND_DISPLAY is enough for false, whatever the session type says or leaves out.
    const Case cases[] = {
        {"plain X11 session", {"DISPLAY=:0", "XDG_SESSION_TYPE=x11"}, true},
        {"X display without a session type", {"DISPLAY=:63"}, true},
        {"no display at all", {"XDG_SESSION_TYPE=x11"}, false},
        {"Wayland session with Xwayland", {"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"}, false},
        {"Wayland display, no session type", {"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0"}, false},
        {"Wayland session, Qt told to use X11", {"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=xcb"}, true},
        {"offscreen platform", {"DISPLAY=:0", "QT_QPA_PLATFORM=offscreen"}, false},
        {"Qt platform with options", {"DISPLAY=:0", "QT_QPA_PLATFORM=xcb:nomitshm"}, true},
        {"tty", {"XDG_SESSION_TYPE=tty"}, false},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment;
        // Splits at the first equals sign: DISPLAY=:0 gives the name DISPLAY and the value :0. The
        // second call takes everything to the end, so a value with further equals signs would stay
        // whole.
        for (const QString &variable : c.variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        EXPECT_EQ(AccessibilityTrust::isX11Session(environment), c.x11) << c.name;
    }
}

TEST_F(SystemPermissions, AccessibilityFollowsTheSession)
{
    AccessibilityPermission accessibility;
    AccessibilityTrust::setProbe([] { return true; });
    EXPECT_EQ(accessibility.checkState(), PermissionState::Authorized);
    AccessibilityTrust::setProbe([] { return false; });
    // The same object has to ask the probe anew. Losing the session gives NotDetermined, not
    // Denied.
    EXPECT_EQ(accessibility.checkState(), PermissionState::NotDetermined);
}

TEST_F(SystemPermissions, AccessibilityRequestOnAnX11SessionAnswersAtOnce)
{
    AlertScript alerts;
    AccessibilityTrust::setProbe([] { return true; });
    PermissionPreferencesStore::shared().recordSkip(QStringLiteral("accessibility"));
    AccessibilityPermission accessibility;
    std::optional<PermissionState> result;
    accessibility.request([&](PermissionState state) { result = state; });
    ASSERT_TRUE(result.has_value()) << "answered before the call returned";
    EXPECT_EQ(*result, PermissionState::Authorized);
    // The confirmation may be shown later than the answer is given, so it is waited for, while the
    // result above is read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.shown.size() == 1; }, 10000));
    EXPECT_EQ(alerts.shown.first().message, QStringLiteral("Accessibility Permission Granted"));
    const PermissionUserPreference preference =
        PermissionPreferencesStore::shared().loadPreference(QStringLiteral("accessibility"));
    EXPECT_EQ(preference.promptCount, 1);
    EXPECT_FALSE(preference.userSkipped);
}

TEST_F(SystemPermissions, AccessibilityRequestElsewhereExplainsTheSessionThenAnswers)
{
    AlertScript alerts;
    AccessibilityTrust::setProbe([] { return false; });
    AccessibilityPermission accessibility;
    std::optional<PermissionState> result;
    // Starts at -1, a count that cannot occur. The callback stores how many alerts had been shown
    // by then, so 1 proves that the explanation came before the answer.
    int alertsWhenAnswered = -1;
    accessibility.request([&](PermissionState state) {
        result = state;
        alertsWhenAnswered = int(alerts.shown.size());
    });
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(*result, PermissionState::NotDetermined);
    EXPECT_EQ(alertsWhenAnswered, 1) << "the answer follows the explanation";
    EXPECT_EQ(alerts.shown.first().message, QStringLiteral("Global Hotkeys Need an X11 Session"));
    EXPECT_TRUE(alerts.shown.first().informativeText.contains(QStringLiteral("Xorg")));
    // The request counts although the state did not change.
    EXPECT_EQ(PermissionPreferencesStore::shared().loadPreference(QStringLiteral("accessibility")).promptCount, 1);
}

TEST_F(SystemPermissions, MonitorTimesOutAfterItsPollsAndCallsBackOnce)
{
    AccessibilityTrust::setProbe([] { return false; });
    LogCapture log;
    PermissionMonitor monitor;
    QList<bool> answers;
    // A limit of 0.1 s at an interval of 0.02 s allows 5 polls, the number the log has to name
    // below. The fifth is the last, and the timeout follows it.
    monitor.startMonitoring(QStringLiteral("accessibility"), 0.02, 0.1, [&](bool granted) { answers.append(granted); });
    EXPECT_TRUE(monitor.isMonitoring());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 10000));
    // No poll can follow once the timer that makes them is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.findChildren<QTimer *>().isEmpty(); }, 10000))
        << "the polling timer lives on";
    // Compared as a whole list, so a second callback would fail the test. The timer is gone by
    // now, and none can follow.
    EXPECT_EQ(answers, QList<bool>{false});
    EXPECT_FALSE(monitor.isMonitoring());
    Logger::flush();
    EXPECT_TRUE(log.text().contains(QStringLiteral("[PermissionMonitor] Starting to monitor 'accessibility' (max 5 polls)")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[PermissionMonitor] Poll 5/5: false")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Poll 6/")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[PermissionMonitor] ✗ Timeout after 0.1s")));
}

TEST_F(SystemPermissions, MonitorSeesAGrantAtOnceOrWhenItAppears)
{
    PermissionMonitor monitor;
    QList<bool> answers;
    AccessibilityTrust::setProbe([] { return true; });
    // With an interval of 2 s, an answer that is there on return cannot have come from a poll; the
    // monitor checks once before it starts waiting.
    monitor.startMonitoring(QStringLiteral("accessibility"), 2.0, 30.0, [&](bool granted) { answers.append(granted); });
    EXPECT_EQ(answers, QList<bool>{true}) << "before startMonitoring returned";
    EXPECT_FALSE(monitor.isMonitoring());

    answers.clear();
    // Both are atomic because the probe may be called from a thread other than the test's.
    std::atomic<bool> trusted = false;
    std::atomic<int> probed = 0;
    AccessibilityTrust::setProbe([&] {
        ++probed;
        return trusted.load();
    });
    monitor.startMonitoring(QStringLiteral("accessibility"), 0.02, 30.0, [&](bool granted) { answers.append(granted); });
    // Granted only once the monitor has found no grant a few times, and
    // answered nothing for them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probed.load() >= 3 || !answers.isEmpty(); }, 10000));
    // A poll that finds no grant reports nothing. False is kept for the timeout, which is 30 s
    // away here.
    EXPECT_EQ(answers, QList<bool>{});
    trusted = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 10000));
    EXPECT_EQ(answers, QList<bool>{true});
    // The probe refers to trusted and probed, which end with this test, so it is removed while
    // they still exist.
    AccessibilityTrust::setProbe({});
}

TEST_F(SystemPermissions, MonitorNeverGrantsAnUnknownPermissionAndStopsQuietly)
{
    LogCapture log;
    PermissionMonitor monitor;
    QList<bool> answers;
    // The monitor does not know calendar, although it is a permission elsewhere. It has to run
    // into its timeout and answer false, never take the unknown name as granted.
    monitor.startMonitoring(QStringLiteral("calendar"), 0.02, 0.04, [&](bool granted) { answers.append(granted); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 10000));
    EXPECT_EQ(answers, QList<bool>{false});
    Logger::flush();
    // 0.04 s at 0.02 s makes 2 polls; together with the check made at the start that is three
    // messages.
    EXPECT_EQ(log.text().count(QStringLiteral("[PermissionMonitor] Unknown permission: calendar")), 3);

    answers.clear();
    AccessibilityTrust::setProbe([] { return false; });
    monitor.startMonitoring(QStringLiteral("accessibility"), 0.02, 30.0, [&](bool granted) { answers.append(granted); });
    // The event loop does not run between start and stop, so no poll can have answered in the
    // meantime.
    monitor.stopMonitoring();
    // A grant now would be seen by the next poll, were there one.
    AccessibilityTrust::setProbe([] { return true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.findChildren<QTimer *>().isEmpty(); }, 10000))
        << "the polling timer lives on";
    EXPECT_TRUE(answers.isEmpty()) << "a stopped monitor does not call back";
    AccessibilityTrust::setProbe({});
}

} // namespace SystemPermissionsTest
