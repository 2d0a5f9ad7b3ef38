/*
 * Drives the profiles tab and its editor sheet against a fake daemon that gives canned replies and
 * records the requests. A test sets a reply, acts on the tab, runs the event loop until the answer
 * is in, then compares the recorded JSON parameters with what the tab shows. Replies are chosen by
 * command and not by action, so listing, adding, updating and removing profiles share one reply at
 * a time. Requests are cleared before a step whose own requests are to be counted.
 */
#include "SettingsTestSupport.h"

#include "base/AppNotifications.h"
#include "data/HalvornClient.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/NotificationCenter.h"
#include "settings/ProfileEditorSheet.h"
#include "settings/ProfileRowDelegate.h"
#include "settings/ProfilesSettingsTab.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const char *const listReply = R"({"success":true,"data":{"profiles":[
    {"id":"work","name":"Work","icon":"briefcase","gtd_root":"~/WorkGTD"},
    {"id":"home","name":"Home","icon":"house","gtd_root":"~/HomeGTD"}],"active_profile":"work"}})";

// The reply for "profiles" lists two profiles with "work" active, and the reply for "get" holds
// the personal root. Each posted profile change is collected, so a test can check both that one
// came and that none did.
class ProfilesTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.isListening());
        daemon.setReply("config", "profiles", replyLine(listReply));
        daemon.setReply("config", "get", replyLine(R"({"success":true,"data":{"gtd_root":"~/Documents/GTD"}})"));
        NotificationCenter::instance().observe(AppNotifications::gtdProfileChanged, &owner,
                                               [this](const Notification &n) { posted.append(n.userInfo); });
    }

    void pick(ProfilesSettingsTab &tab, const QString &id)
    {
        const int index = tab.picker()->findData(id);
        ASSERT_GE(index, 0);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user. It is therefore emitted by hand after the index is set.
        tab.picker()->setCurrentIndex(index);
        Q_EMIT tab.picker()->activated(index);
    }

    // Members are built in this order, so the temporary home exists before the socket path is
    // worked out and the fake daemon listens there.
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    QObject owner;
    QList<QVariantMap> posted;
};

} // namespace

// Showing the tab only lists; picking switches, and a reload is announced
// with the identifier as picked ("" for Default).
TEST_F(ProfilesTab, ShowingNeverSwitchesPickingDoes)
{
    ProfilesSettingsTab tab;
    tab.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.isLoading(); }, 20000));
    EXPECT_EQ(tab.activeProfile(), "work");
    EXPECT_EQ(tab.picker()->currentText(), "Work");
    EXPECT_EQ(tab.currentProfileInfo(), std::optional<QString>("~/WorkGTD"));
    EXPECT_EQ(tab.list()->count(), 2);
    EXPECT_TRUE(tab.list()->item(0)->data(ProfileRowDelegate::ActiveRole).toBool());
    // One request is enough here: the folder "~/WorkGTD" is already in the listing's entry for the
    // active profile. A switch sent on showing would appear as a second command.
    EXPECT_EQ(commandsOf(daemon.requestObjects()), QStringList{"config/profiles"});
    EXPECT_EQ(daemon.requestObjects().first().value("params").toObject(), (QJsonObject{{"action", "list"}}));

    // halvornd asks for a reload: announced once.
    daemon.setReply("config", "switch_profile",
                    replyLine(R"({"success":true,"data":{"reload_required":true,"active_profile":""}})"));
    daemon.clearRequests();
    pick(tab, "");
    EXPECT_FALSE(tab.picker()->isEnabled()) << "no second pick while a switch runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posted.isEmpty(); }, 20000));
    // Default is the empty string in the picker and in the notification, but goes to halvornd as
    // the id "default".
    EXPECT_EQ(requestsFor(daemon.requestObjects(), "switch_profile").first().value("params").toObject(),
              (QJsonObject{{"id", "default"}}));
    EXPECT_EQ(posted, (QList<QVariantMap>{{{"profile", QString()}}}));
    EXPECT_TRUE(tab.picker()->isEnabled());

    // halvornd switches without a reload (or refuses): nothing is posted and
    // the picker shows what halvornd reports as active.
    daemon.setReply("config", "switch_profile",
                    replyLine(R"({"success":true,"data":{"reload_required":false,"active_profile":"work"}})"));
    bool finished = false;
    // Without a reload no notification arrives to wait for, so the end of the new listing is the
    // signal. It is connected before the pick so that it can't be missed.
    QObject::connect(&tab, &ProfilesSettingsTab::profilesLoaded, [&] { finished = true; });
    pick(tab, "home");
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));
    // The one entry is still that of the switch to Default. The pick had put the picker on "home",
    // so showing "work" means that the tab set it back from the answer.
    EXPECT_EQ(posted.size(), 1);
    EXPECT_EQ(tab.picker()->currentData().toString(), "work");
}

// Removing asks first and never offers the active profile; the editor sheet
// keeps its fields and shows the error when halvornd refuses.
TEST_F(ProfilesTab, RemoveAndEdit)
{
    ProfilesSettingsTab tab;
    tab.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.isLoading(); }, 20000));
    daemon.clearRequests();
    // Two calls are made but the first request recorded is the removal of "home": the call for the
    // active profile sends nothing. The second request is the listing that follows the removal.
    tab.deleteProfile(tab.profiles().at(0), true); // the active one
    tab.deleteProfile(tab.profiles().at(1), true);
    ASSERT_TRUE(daemon.waitForRequests(2, std::chrono::seconds(20)));
    const QList<QJsonObject> sent = daemon.requestObjects();
    EXPECT_EQ(sent.first().value("params").toObject(), (QJsonObject{{"action", "remove"}, {"id", "home"}}));
    EXPECT_EQ(sent.last().value("params").toObject(), (QJsonObject{{"action", "list"}}));

    ProfileEditorSheet *sheet = tab.openEditor(std::nullopt);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    sheet->nameField()->setText("  ");
    EXPECT_FALSE(sheet->saveButton()->isEnabled()) << "no directory yet";
    sheet->directoryField()->setText("~/Projects GTD");
    EXPECT_TRUE(sheet->saveButton()->isEnabled()) << "a name of blanks is a name";
    EXPECT_TRUE(sheet->findChild<QLabel *>("directoryStatus")->text().contains("Will be created"));
    // "~" stands for the home directory, which exists, while "~/Projects GTD" was never made. The
    // status follows the typed text, and the field is then put back for the save below.
    sheet->directoryField()->setText("~");
    EXPECT_TRUE(sheet->findChild<QLabel *>("directoryStatus")->text().contains("Directory exists"));
    sheet->directoryField()->setText("~/Projects GTD");

    daemon.setReply("config", "profiles", replyLine(R"({"success":false,"error":"conflict"})"));
    daemon.clearRequests();
    bool failed = false;
    // Connected before save(), so that a refusal can't come unseen. The sheet must stay open with
    // its text, and its button must work again for another try.
    QObject::connect(sheet, &ProfileEditorSheet::saveFailed, [&] { failed = true; });
    sheet->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }, 20000));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->errorLabel()->text(), "Failed to save profile");
    EXPECT_EQ(sheet->directoryField()->text(), "~/Projects GTD");
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_EQ(daemon.requestObjects().first().value("params").toObject(),
              (QJsonObject{{"action", "add"}, {"name", "  "}, {"description", ""}, {"gtd_root", "~/Projects GTD"},
                           {"icon", "folder"}}));

    // An update carries the id; success closes the sheet and reloads.
    sheet->reject();
    // The listing after the update gets this same reply, which holds no profiles. The test
    // therefore takes the profile to edit from the earlier listing, where "home" is still at index
    // 1, as the fake removes nothing.
    daemon.setReply("config", "profiles", replyLine(R"({"success":true,"data":{"success":true,"id":"home"}})"));
    ProfileEditorSheet *edit = tab.openEditor(tab.profiles().at(1));
    EXPECT_EQ(edit->nameField()->text(), "Home");
    EXPECT_EQ(edit->iconPicker()->currentData().toString(), "house");
    // The sheet may be hidden or deleted when it closes. The guarded pointer becomes null on
    // deletion, so the wait accepts either without touching a dead object.
    QPointer<ProfileEditorSheet> guard(edit);
    daemon.clearRequests();
    edit->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 20000));
    ASSERT_TRUE(daemon.waitForRequests(2, std::chrono::seconds(20)));
    EXPECT_EQ(daemon.requestObjects().first().value("params").toObject(),
              (QJsonObject{{"action", "update"}, {"id", "home"}, {"name", "Home"}, {"description", ""},
                           {"gtd_root", "~/HomeGTD"}, {"icon", "house"}}));
}

// A reload (halvornd announced a change, the tab was shown again) keeps the
// picker and the data folder on screen until its answer replaces them; only
// the first load shows the busy bar. The folder's symbol follows the theme.
TEST_F(ProfilesTab, AReloadKeepsWhatTheTabShowsAndTheSymbolFollowsTheTheme)
{
    ThemeManager themes;
    themes.setTheme(themes.theme(QStringLiteral("tokyo-night")));
    auto *tab = new ProfilesSettingsTab;
    ThemeAwareView view(tab, &themes);
    view.resize(700, 550);
    // Held back before the tab is shown, because showing sends the first request. The tab then
    // stays in its loading state for as long as the checks need.
    daemon.holdReplies(true);
    view.show();
    ASSERT_TRUE(daemon.waitForRequests(1, std::chrono::seconds(20)));
    auto *bar = tab->findChild<QProgressBar *>();
    auto *path = tab->findChild<QLabel *>(QStringLiteral("profilePath"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(tab->picker()->isVisible());
    EXPECT_FALSE(path->isVisible());
    daemon.holdReplies(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isLoading(); }, 20000));
    ASSERT_TRUE(path->isVisible());
    ASSERT_EQ(path->text(), "~/WorkGTD");

    // The same hold on a second load, now with an answer already on screen: isLoading() is true
    // again, yet the bar stays hidden and the old values stay visible.
    daemon.holdReplies(true);
    daemon.clearRequests();
    tab->loadProfiles();
    ASSERT_TRUE(daemon.waitForRequests(1, std::chrono::seconds(20)));
    EXPECT_TRUE(tab->isLoading());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(tab->picker()->isVisible());
    EXPECT_EQ(tab->picker()->currentText(), "Work");
    EXPECT_TRUE(path->isVisible());
    EXPECT_EQ(path->text(), "~/WorkGTD");
    daemon.holdReplies(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isLoading(); }, 20000));

    auto *icon = tab->findChild<QLabel *>(QStringLiteral("profilePathIcon"));
    // The window starts in "tokyo-night", so going to "light" first makes both passes a real
    // change of theme.
    for (const char *id : {"light", "tokyo-night"}) {
        SCOPED_TRACE(id);
        Theme *theme = themes.theme(QLatin1String(id));
        themes.setTheme(theme);
        QCoreApplication::processEvents();
        // The images are compared by their pixels, so the expected symbol is drawn with the same
        // size and device pixel ratio as well as the current theme's colour.
        EXPECT_EQ(icon->pixmap().toImage(),
                  SymbolIcon::pixmap(QStringLiteral("folder"), theme->textSecondary(), 14, tab->devicePixelRatioF()).toImage());
    }
}
