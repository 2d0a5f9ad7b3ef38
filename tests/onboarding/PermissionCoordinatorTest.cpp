/*
 * Runs the permission coordinator with the user's part scripted: a presenter answers the alerts
 * with prepared button indexes, and calendar and contacts folders are created inside a temporary
 * home. A request may first show an explanation, subject to the stored preferences, and then
 * reaches the permission. A refresh reads the states twice, announces itself once and posts a
 * notification for each permission that turned authorized in between. Answers and refreshes can
 * arrive later, so the tests run the event loop while they wait.
 */
#include "onboarding/PermissionAlerts.h"
#include "onboarding/PermissionCoordinator.h"
#include "onboarding/PermissionPreferencesStore.h"
#include "onboarding/BasePermission.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "support/LogCapture.h"
#include "support/RequestBarrier.h"
#include "support/TempHome.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace PermissionCoordinatorTest {

// A permission whose reads are scripted: the first read of a refresh (the
// current state) and the second (a fresh check) can differ, as when access
// is granted between them.
class ScriptedPermission : public BasePermission
{
public:
    // The id also serves as the display name.
    ScriptedPermission(const QString &id, bool required = false)
        : BasePermission(id, [id] { return id; }, [] { return QStringLiteral("For tests."); }, QStringLiteral("gear"), required)
    {
    }
    PermissionState currentState() const override { return current.load(); }
    PermissionState checkState() override { return checked.load(); }
    // Answers before returning, and with checked rather than current, so a test picks the outcome
    // of a request by setting checked.
    void request(Completion completion) override { completion(checked.load()); }
    void openSystemSettings() override {}

    // Atomic, so a read on another thread during a refresh cannot race with a test's writes. Both
    // start as NotDetermined, and a test sets only the reads it cares about.
    std::atomic<PermissionState> current = PermissionState::NotDetermined;
    std::atomic<PermissionState> checked = PermissionState::NotDetermined;
};

class Coordinator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        AccessibilityTrust::setProbe([] { return false; });
        // Records each alert before answering it, so tests can count the alerts and read their
        // texts. The answer is an index into the alert's buttons: 0 is Grant Access, 1 is Not Now.
        PermissionAlerts::setPresenter([this](const PermissionAlerts::Alert &alert) {
            alerts.append(alert);
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        // Keeps only the payload, which names the permission, so the size of posted is the number
        // of notifications.
        NotificationCenter::instance().observe(QStringLiteral("permissionStateChanged"), &observer,
                                               [this](const Notification &n) { posted.append(n.userInfo); });
    }
    void TearDown() override
    {
        // The presenter captures this fixture, so it must be gone before the fixture is destroyed;
        // a later alert would otherwise use a dead object.
        PermissionAlerts::setPresenter({});
        AccessibilityTrust::setProbe({});
        Defaults::resetForTesting();
    }

    // Requests and waits for the answer; the refresh that follows a request
    // that reached the permission is waited for too.
    PermissionState request(PermissionCoordinator &coordinator, const QString &id, bool explain = true)
    {
        std::optional<PermissionState> result;
        coordinator.requestPermission(id, explain, [&](PermissionState state) { result = state; });
        // Runs the event loop until the answer is in, for ten seconds at most. A test that depends
        // on the refresh after a request has to wait for that itself, as the first grant test
        // does.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        // No test here expects Restricted from a request, so a timeout cannot pass for a real
        // answer.
        return result.value_or(PermissionState::Restricted);
    }

    TempHome home;
    QObject observer;
    QList<PermissionAlerts::Alert> alerts;
    QList<int> answers; // button indexes, in order; Grant Access when empty
    QList<QVariantMap> posted;
};

TEST_F(Coordinator, HoldsTheFourPermissionsInOrderAndFindsThemExactly)
{
    PermissionCoordinator coordinator;
    QStringList ids;
    for (Permission *permission : coordinator.permissions()) {
        ids << permission->identifier();
        EXPECT_FALSE(permission->isRequired());
    }
    EXPECT_EQ(ids, (QStringList{"accessibility", "calendar", "reminders", "contacts"}));
    EXPECT_EQ(coordinator.permission(QStringLiteral("calendar")), coordinator.calendar());
    EXPECT_EQ(coordinator.calendar()->displayName(), QStringLiteral("Calendar"));
    // Lookup goes by the exact identifier; "Calendar" is the display name and finds nothing.
    EXPECT_EQ(coordinator.permission(QStringLiteral("Calendar")), nullptr);
    // Nothing is missing although nothing was granted, because none of the four is required.
    EXPECT_TRUE(coordinator.missingRequiredPermissions().isEmpty());
    EXPECT_TRUE(coordinator.hasRequiredPermissions());
}

TEST_F(Coordinator, AnUnknownPermissionIsNotDeterminedAtOnce)
{
    PermissionCoordinator coordinator;
    std::optional<PermissionState> result;
    coordinator.requestPermission(QStringLiteral("camera"), true, [&](PermissionState state) { result = state; });
    // Checked without waiting: the completion must have run before requestPermission returned.
    EXPECT_EQ(result, PermissionState::NotDetermined);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(Coordinator, FirstGrantExplainsAsksAndRefreshesOnce)
{
    PermissionCoordinator coordinator;
    QSignalSpy changed(&coordinator, &PermissionCoordinator::changed);
    const QString root = home.filePath(QStringLiteral(".local/share/halvorn/calendars"));

    EXPECT_EQ(request(coordinator, QStringLiteral("calendar")), PermissionState::Authorized);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Calendar Access"));
    EXPECT_EQ(alerts[0].informativeText, QStringLiteral("View upcoming events and create calendar entries\n\n"
                                                        "You can change this later in Settings → Permissions."));
    EXPECT_EQ(alerts[0].buttons, (QStringList{"Grant Access", "Not Now"}));
    // Granting calendar access creates this folder.
    EXPECT_TRUE(QFileInfo(root).isDir());
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, 10000));
    // A second refresh would be started from the first one's reads.
    ASSERT_TRUE(RequestBarrier::settle());
    EXPECT_EQ(changed.size(), 1);
    // The folder was there before the refresh's first read, so nothing turned.
    EXPECT_TRUE(posted.isEmpty());

    // A second Grant the same day asks nothing and answers the state.
    LogCapture log;
    // Emptied so that the next check speaks only of the second request.
    alerts.clear();
    EXPECT_EQ(request(coordinator, QStringLiteral("calendar")), PermissionState::Authorized);
    EXPECT_TRUE(alerts.isEmpty());
    // Flushed so that the message has reached the capture before its text is read.
    Logger::flush();
    EXPECT_TRUE(log.text().contains(QStringLiteral("Skipping prompt for calendar - user preference")));
    // Still 1 after two requests, as the one that was skipped does not count as a prompt.
    EXPECT_EQ(PermissionPreferencesStore::shared().loadPreference(QStringLiteral("calendar")).promptCount, 1);
}

TEST_F(Coordinator, NotNowIsRememberedUntilThePreferencesAreReset)
{
    PermissionCoordinator coordinator;
    const QString root = home.filePath(QStringLiteral(".local/share/halvorn/contacts"));
    // Declines the first alert only. Later alerts would find the list empty and be granted, so
    // NotDetermined from the second request can come only from the remembered refusal.
    answers = {1};
    EXPECT_EQ(request(coordinator, QStringLiteral("contacts")), PermissionState::NotDetermined);
    EXPECT_FALSE(QFileInfo::exists(root)) << "declined: nothing is created";
    const PermissionUserPreference declined = PermissionPreferencesStore::shared().loadPreference(QStringLiteral("contacts"));
    EXPECT_TRUE(declined.userSkipped);
    // A refusal is recorded in userSkipped and leaves the count at 0, even though an alert was
    // shown.
    EXPECT_EQ(declined.promptCount, 0);

    EXPECT_EQ(request(coordinator, QStringLiteral("contacts")), PermissionState::NotDetermined);
    EXPECT_EQ(alerts.size(), 1) << "a declined permission is not explained again";

    // Forgets the refusal, so the next request explains again and, with no answers left, is
    // granted.
    coordinator.resetAllPreferences();
    EXPECT_EQ(request(coordinator, QStringLiteral("contacts")), PermissionState::Authorized);
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_TRUE(QFileInfo(root).isDir());
}

TEST_F(Coordinator, WithoutExplanationTheRequestStartsAtOnce)
{
    PermissionCoordinator coordinator;
    EXPECT_EQ(request(coordinator, QStringLiteral("reminders"), false), PermissionState::Authorized);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(Coordinator, RefreshPostsOnlyForPermissionsThatTurnAuthorized)
{
    std::vector<std::unique_ptr<Permission>> list;
    // The coordinator takes ownership through the list; these raw pointers stay usable while it
    // lives and let the test change the states between refreshes.
    auto *turning = new ScriptedPermission(QStringLiteral("turning"));
    auto *steady = new ScriptedPermission(QStringLiteral("steady"));
    auto *lost = new ScriptedPermission(QStringLiteral("lost"));
    // The reads go from NotDetermined to Authorized for turning, stay Authorized for steady, and
    // go from Authorized to Denied for lost. Only the first of these is a turn to Authorized.
    turning->checked = PermissionState::Authorized;
    steady->current = steady->checked = PermissionState::Authorized;
    lost->current = PermissionState::Authorized;
    lost->checked = PermissionState::Denied;
    list.emplace_back(turning);
    list.emplace_back(steady);
    list.emplace_back(lost);
    PermissionCoordinator coordinator(std::move(list));
    QSignalSpy changed(&coordinator, &PermissionCoordinator::changed);

    bool done = false;
    coordinator.refreshStatesAsync([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    // One signal for the whole refresh, not one for each permission.
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0], (QVariantMap{{QStringLiteral("identifier"), QStringLiteral("turning")}}));

    // Nothing changes between the reads: no post, still one announcement.
    turning->current = PermissionState::Authorized;
    // Both permissions now read the same twice. Left as it was, turning would again go from
    // NotDetermined to Authorized and be posted a second time.
    lost->current = PermissionState::Denied;
    done = false;
    coordinator.refreshStatesAsync([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(Coordinator, RequiredPermissionsCountOnlyWhenNotAuthorizedAndSkipTheExplanation)
{
    std::vector<std::unique_ptr<Permission>> list;
    auto *optional = new ScriptedPermission(QStringLiteral("optional"));
    auto *first = new ScriptedPermission(QStringLiteral("first"), true);
    auto *second = new ScriptedPermission(QStringLiteral("second"), true);
    // Of the three, only second is missing: optional is NotDetermined but not required, first is
    // authorized, and Restricted counts as not authorized.
    first->current = PermissionState::Authorized;
    second->current = PermissionState::Restricted;
    list.emplace_back(optional);
    list.emplace_back(first);
    list.emplace_back(second);
    PermissionCoordinator coordinator(std::move(list));
    EXPECT_EQ(coordinator.missingRequiredPermissions(), QList<Permission *>{second});
    EXPECT_FALSE(coordinator.hasRequiredPermissions());
    // No refresh follows, so the next two checks show that the missing permissions are worked out
    // from the current states on each call.
    second->current = PermissionState::Authorized;
    EXPECT_TRUE(coordinator.missingRequiredPermissions().isEmpty());
    EXPECT_TRUE(coordinator.hasRequiredPermissions());

    // The scripted request answers with checked, which is still NotDetermined at this point.
    second->checked = PermissionState::Authorized;
    EXPECT_EQ(request(coordinator, QStringLiteral("second")), PermissionState::Authorized);
    EXPECT_TRUE(alerts.isEmpty()) << "a required permission is asked for without an explanation";
}

} // namespace PermissionCoordinatorTest
