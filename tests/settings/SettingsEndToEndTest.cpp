/*
 * Runs the settings window and its tabs against real halvornd and halvorn-bridge processes over
 * files in a temporary home. A test operates a widget or a tab method, waits for a signal, a
 * notification or a changed state, then looks at the other end: config.yaml, a mirror file, a
 * query to halvornd or a second tab. The daemons answer on their own time, so state that depends
 * on them is polled with a time limit. The last fixture reuses the same setup to save a picture of
 * each tab.
 */
#include "SettingsDaemonTest.h"
#include "SettingsTestSupport.h"

#include "base/AppNotifications.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "data/HalvornClient.h"
#include "data/inboxsources/InboxSourceFactories.h"
#include "data/inboxsources/InboxSourcesStore.h"
#include "data/mail/IMAPAccount.h"
#include "data/mail/IMAPMailbox.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "settings/ConfigBinding.h"
#include "settings/HalvornConfig.h"
#include "settings/InboxSourcesSettingsTab.h"
#include "settings/IntegrationsSettingsTab.h"
#include "settings/ProfilesSettingsTab.h"
#include "settings/SettingsTabRegistry.h"
#include "settings/SettingsView.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One to-do item as an iCalendar file. The format ends its lines with CRLF, hence the explicit
// "\r\n".
QByteArray reminder(const QByteArray &uid, const QByteArray &summary)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:" + uid
        + "\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:" + summary + "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// Tests compare and replace parts of this text literally, so indentation and line order matter.
// "Work" is the one enabled calendar, no reminder list is enabled, and the empty active_profile
// means that the personal root is in use at the start.
const char *const fixtureConfig = R"(version: 1
identity:
    name: "Ann Example"
    email: "ann@example.org"
    timezone: "Europe/Copenhagen"
    language: "en"
paths:
    gtd_root: "~/Documents/GTD"
    notes_root: "~/Documents/Notes"
integrations:
    calendar:
        enabled: true
        enabled_calendars:
            - "Work"
    reminders:
        enabled: true
        sync_interval: 60
        enabled_lists:
    mail:
        enabled: true
contexts:
    -   tag: "@computer"
        name: "Computer"
        icon: "c"
profiles:
    -   id: "work"
        name: "Work"
        description: "The office"
        icon: "briefcase"
        color: ""
        gtd_root: "~/WorkGTD"
    -   id: "side"
        name: "Side project"
        description: ""
        icon: "star"
        color: ""
        gtd_root: "~/SideGTD"
active_profile: ""
)";

// The real halvornd (mirroring reminder lists) and halvorn-bridge over a
// small tree: a personal root, a work profile's root, two calendars and two
// reminder lists.
class SettingsEndToEnd : public SettingsDaemonTest
{
protected:
    void SetUp() override
    {
        // The base class clears the stored defaults and the tab registry first. The trees are then
        // written before the daemons start, and halvorn-bridge is ready before halvornd is
        // started.
        SettingsDaemonTest::SetUp();
        home.writeFile("Documents/GTD/Inbox.org", "* TODO Personal task\n:PROPERTIES:\n:ID: t-personal\n:END:\n");
        home.writeFile("WorkGTD/Inbox.org", "* TODO Work task\n:PROPERTIES:\n:ID: t-work\n:END:\n");
        const QString reminders = ".local/share/halvorn/reminders/";
        home.writeFile(reminders + "groceries/displayname", "Groceries");
        home.writeFile(reminders + "groceries/milk.ics", reminder("milk", "Oat milk"));
        home.writeFile(reminders + "errands/displayname", "Errands");
        home.writeFile(reminders + "errands/post.ics", reminder("post", "Post office"));
        const QString calendars = ".local/share/halvorn/calendars/";
        home.writeFile(calendars + "work/displayname", "Work");
        home.writeFile(calendars + "work/color", "#E67E22");
        home.writeFile(calendars + "family/displayname", "Family");
        bridge = DaemonUnderTest::bridge(home);
        ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
        startHalvornd(fixtureConfig, {QStringLiteral("--reminders")});
        // A failed ASSERT inside startHalvornd() leaves just that helper, not SetUp(). This check
        // stops the setup here as well.
        if (HasFatalFailure())
            return;
        NotificationCenter::instance().observe(AppNotifications::gtdProfileChanged, &owner,
                                               [this](const Notification &n) { posted.append(n.userInfo); });
    }
    // A query that fails gives an empty list, so callers can poll this while halvornd is still
    // indexing. The titles are sorted so that they can be compared as a whole.
    QStringList taskTitles()
    {
        QStringList titles;
        const auto data = HalvornClient::query("gtd", "tasks");
        if (data)
            for (const QJsonValue &task : data->toArray())
                titles << task.toObject().value("title").toString();
        titles.sort();
        return titles;
    }

    QObject owner;
    QList<QVariantMap> posted;
};

} // namespace

// Picking another profile in the tab makes halvornd index the other root and
// announces the switch; picking Default brings the personal root back.
TEST_F(SettingsEndToEnd, SwitchingProfilesReindexesTheOtherRoot)
{
    // Indexing goes on after halvornd is ready, so the starting state is awaited before the window
    // opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taskTitles().contains("Personal task"); }, 20000));
    SettingsView view;
    view.show();
    auto *tab = qobject_cast<ProfilesSettingsTab *>(view.tabWidget(SettingsTab::Profiles));
    ASSERT_TRUE(tab);
    // Two, because Default is an entry of the picker but not one of the configured profiles.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isLoading() && tab->profiles().size() == 2; }, 20000));
    EXPECT_EQ(tab->activeProfile(), "");
    // With Default active no listed profile supplies the folder, so its arrival is awaited apart
    // from the end of the listing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->currentProfileInfo().has_value(); }, 20000));
    EXPECT_EQ(*tab->currentProfileInfo(), "~/Documents/GTD");

    QComboBox *picker = tab->picker();
    const int work = picker->findData("work");
    picker->setCurrentIndex(work);
    // A change made from code does not emit activated(), so the user's choice is imitated by
    // emitting it.
    Q_EMIT picker->activated(work);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posted.isEmpty(); }, 20000));
    EXPECT_EQ(posted.first().value("profile").toString(), "work");
    // Not polled on purpose: once the switch is announced, a query must already see the new root
    // and none of the personal tasks.
    EXPECT_EQ(taskTitles(), QStringList{"Work task"});
    EXPECT_EQ(*tab->currentProfileInfo(), "~/WorkGTD");

    const int byDefault = picker->findData(QString());
    picker->setCurrentIndex(byDefault);
    Q_EMIT picker->activated(byDefault);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 2; }, 20000));
    EXPECT_EQ(posted.last().value("profile").toString(), "");
    EXPECT_TRUE(taskTitles().contains("Personal task"));
    EXPECT_FALSE(taskTitles().contains("Work task"));
}

// Switching a reminder list on in the tab makes halvornd write its mirror.
TEST_F(SettingsEndToEnd, EnablingAReminderListCreatesItsMirror)
{
    SettingsView view;
    view.show();
    ASSERT_TRUE(view.selectTab(SettingsTab::Integrations));
    auto *tab = qobject_cast<IntegrationsSettingsTab *>(view.tabWidget(SettingsTab::Integrations));
    ASSERT_TRUE(tab);
    // The calendars and the configuration arrive in either order; the rows
    // are marked once both are in.
    const auto calendars = [&] {
        QStringList titles;
        for (const CalendarItem &c : tab->availableCalendars())
            titles << c.title + (c.enabled ? "+" : "-");
        titles.sort();
        return titles;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isLoading() && calendars() == QStringList{"Family-", "Work+"}; }, 20000))
        << calendars().join(' ').toStdString();

    const QString mirror = home.filePath("Documents/GTD/Reminders/Groceries.org");
    // Shows that the file found later was made by the switch and not by the start of halvornd.
    EXPECT_FALSE(QFile::exists(mirror));
    int row = -1;
    for (int i = 0; i < tab->availableReminderLists().size(); ++i)
        if (tab->availableReminderLists().at(i).title == "Groceries")
            row = i;
    ASSERT_GE(row, 0);
    bool stored = false;
    QObject::connect(tab, &IntegrationsSettingsTab::selectionStored, [&](bool ok) { stored = ok; });
    tab->setReminderListEnabled(row, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored; }, 20000));
    // Storing the choice and writing the mirror are separate steps in halvornd, so the answer to
    // the first does not prove the second. On a timeout halvornd's log is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(mirror); }, 30000)) << halvornd->log().toStdString();
    EXPECT_TRUE(home.readFile("Documents/GTD/Reminders/Groceries.org").contains("Oat milk"));
    EXPECT_FALSE(QFile::exists(home.filePath("Documents/GTD/Reminders/Errands.org")));
    // The name has to appear as an item at the depth of the fixture's calendar items, under a key
    // that was empty before.
    EXPECT_TRUE(home.readFile(".config/halvorn/config.yaml").contains("            - Groceries\n"));
}

// A list turned on elsewhere (the inbox sources) after the tab read the
// configuration stays on when the tab turns another list on or off: the tab
// sends its one change, not the lists it read.
TEST_F(SettingsEndToEnd, ReminderListSwitchKeepsAListTurnedOnElsewhere)
{
    SettingsView view;
    view.show();
    ASSERT_TRUE(view.selectTab(SettingsTab::Integrations));
    auto *tab = qobject_cast<IntegrationsSettingsTab *>(view.tabWidget(SettingsTab::Integrations));
    ASSERT_TRUE(tab);
    // Rows are found by title, so the test does not depend on the order of the lists. It gives -1
    // until the list has arrived, which the wait below uses.
    const auto rowOf = [&](const QString &title) {
        for (int i = 0; i < tab->availableReminderLists().size(); ++i)
            if (tab->availableReminderLists().at(i).title == title)
                return i;
        return -1;
    };
    // The window's configuration is in before the lists are switched.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view.config().value().name == "Ann Example" && !tab->isLoading() && rowOf("Groceries") >= 0;
    }, 20000));
    // Asks halvornd each time instead of the tab. A failed query counts as no lists.
    const auto enabledLists = [] {
        QStringList lists;
        const auto data = HalvornConfig::get("integrations");
        for (const QJsonValue &name : data.value_or(QJsonObject())
                                          .value("reminders").toObject().value("enabled_lists").toArray())
            lists << name.toString();
        return lists;
    };
    // Goes to halvornd directly, past the tab. The tab had read an empty selection, so if it sent
    // its whole list with "Groceries" added, "Errands" would be lost.
    ASSERT_TRUE(HalvornConfig::query("set", {{"section", "integrations"},
                                             {"key", "reminders.enabled_lists"},
                                             {"value", QJsonArray{"Errands"}}}));
    ASSERT_EQ(enabledLists(), QStringList{"Errands"});

    int stored = 0;
    // Only successful saves are counted, so a refused one ends in a timeout of the waits for 1 and
    // then 2.
    QObject::connect(tab, &IntegrationsSettingsTab::selectionStored, [&](bool ok) { stored += ok ? 1 : 0; });
    tab->setReminderListEnabled(rowOf("Groceries"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored == 1; }, 20000));
    EXPECT_EQ(enabledLists(), (QStringList{"Errands", "Groceries"}));
    tab->setReminderListEnabled(rowOf("Groceries"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored == 2; }, 20000));
    EXPECT_EQ(enabledLists(), QStringList{"Errands"});
    EXPECT_TRUE(home.readFile(".config/halvorn/config.yaml").contains("            - Errands\n"));
}

// The Reminders lists are one setting shown by two tabs: a list switched on
// in Inbox Sources shows as on in Integrations at once, and one switched on
// in Integrations shows as on in Inbox Sources.
TEST_F(SettingsEndToEnd, BothTabsShowTheOneReminderListSetting)
{
    SettingsView view;
    view.show();
    ASSERT_TRUE(view.selectTab(SettingsTab::Integrations));
    auto *tab = qobject_cast<IntegrationsSettingsTab *>(view.tabWidget(SettingsTab::Integrations));
    ASSERT_TRUE(tab);
    // An empty optional means that the list is not there yet. It compares unequal to both true and
    // false, so waiting for "== false" waits for a list that is present and off.
    const auto listOn = [&](const QString &title) {
        for (const ReminderListItem &list : tab->availableReminderLists())
            if (list.title == title)
                return std::optional<bool>(list.enabled);
        return std::optional<bool>();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view.config().value().name == "Ann Example" && !tab->isLoading() && listOn("Groceries") == false;
    }, 20000));

    // This store and tab are built outside the settings window, so neither tab holds the other and
    // the change has to travel through what they share.
    InboxSourcesStore sources;
    InboxSourcesSettingsTab inboxTab(nullptr, &sources);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sources.isDiscovering(); }, 20000));
    // Returns a copy, so it is asked again after each change; a copy kept from before would go on
    // showing the old state.
    const auto source = [&](const QString &title) {
        for (const InboxSource &s : sources.sources())
            if (s.listName == title)
                return std::optional<InboxSource>(s);
        return std::optional<InboxSource>();
    };
    ASSERT_TRUE(source("Groceries") && source("Errands"));
    ASSERT_FALSE(source("Groceries")->enabled);

    sources.toggleSource(*source("Groceries"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listOn("Groceries") == true; }, 20000));
    EXPECT_TRUE(view.config().value().enabledReminderLists.contains("Groceries"));

    int errands = -1;
    for (int i = 0; i < tab->availableReminderLists().size(); ++i)
        if (tab->availableReminderLists().at(i).title == "Errands")
            errands = i;
    ASSERT_GE(errands, 0);
    ASSERT_FALSE(source("Errands")->enabled);
    tab->setReminderListEnabled(errands, true);
    // The change comes back to the store without a call on it here, so it is polled. "Groceries"
    // must stay on, as both tabs edit the one list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return source("Errands")->enabled; }, 20000));
    EXPECT_TRUE(source("Groceries")->enabled);
    EXPECT_EQ(listOn("Groceries"), true);
    // Lets pending writes finish before the temporary home is taken down.
    sources.waitForSaves();
}

// Mail switched off in Integrations: the inbox sources discover again, and
// the e-mail source is hidden with its choice and place kept, not deleted.
TEST_F(SettingsEndToEnd, MailSwitchedOffHidesTheEmailSourceWithoutDeletingIt)
{
    IMAPAccount work;
    work.server = QStringLiteral("imap.example.org");
    work.username = QStringLiteral("ann@example.org");
    IMAPMailbox receipts;
    receipts.name = QStringLiteral("Receipts");
    InboxSource mail = InboxSourceFactories::imap(work, receipts);
    mail.enabled = true;
    mail.sortOrder = 0;
    InboxSource gtd = InboxSourceFactories::gtdInbox();
    gtd.sortOrder = 1;
    // The file holds the sources in the order gtd, mail, while their sortOrder values say mail,
    // gtd. The kept place is thus checked by its value and not by its position in the file.
    ASSERT_TRUE(home.writeFile(".config/halvorn/inbox-sources.json", InboxSource::encodeList({gtd, mail})));
    InboxSourcesStore sources;
    ASSERT_EQ(sources.shownSources().size(), 2);

    SettingsView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.config().value().name == "Ann Example"; }, 20000));
    ASSERT_TRUE(view.selectTab(SettingsTab::Integrations));
    auto *tab = qobject_cast<IntegrationsSettingsTab *>(view.tabWidget(SettingsTab::Integrations));
    ASSERT_TRUE(tab);
    auto *mailSwitch = tab->findChild<QCheckBox *>("mailEnabled");
    ASSERT_TRUE(mailSwitch && mailSwitch->isChecked());
    mailSwitch->click();
    // Both conditions are needed: isDiscovering() is also false before the new discovery has
    // begun, so alone it could end the wait too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.isMailOff() && !sources.isDiscovering(); }, 20000));
    for (const InboxSource &shown : sources.shownSources())
        EXPECT_NE(shown.type, InboxSource::SourceType::email) << shown.id.toStdString();
    // sources() still holds what shownSources() leaves out. Comparing the whole value covers the
    // enabled flag and the sort order along with the id.
    std::optional<InboxSource> kept;
    for (const InboxSource &source : sources.sources())
        if (source.id == mail.id)
            kept = source;
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, mail);
    sources.waitForSaves();
}

// The Calendar and Mail switches are saved through halvornd: config.yaml
// changes on their lines only, and both stay off in a new window after
// halvornd (the application's daemon) starts again.
TEST_F(SettingsEndToEnd, SwitchedOffIntegrationsStayOffAfterReopening)
{
    // ASSERT macros return without a value and can't be used in a lambda that returns the tab. It
    // therefore uses EXPECT, and the callers assert that the pointer is not null.
    const auto openTab = [&](SettingsView &view) {
        view.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.config().value().name == "Ann Example"; }, 20000));
        EXPECT_TRUE(view.selectTab(SettingsTab::Integrations));
        auto *tab = qobject_cast<IntegrationsSettingsTab *>(view.tabWidget(SettingsTab::Integrations));
        EXPECT_TRUE(tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tab && !tab->isLoading(); }, 20000));
        return tab;
    };
    const QByteArray before = home.readFile(".config/halvorn/config.yaml");
    {
        SettingsView view;
        IntegrationsSettingsTab *tab = openTab(view);
        ASSERT_TRUE(tab);
        auto *calendar = tab->findChild<QCheckBox *>("calendarEnabled");
        auto *mail = tab->findChild<QCheckBox *>("mailEnabled");
        ASSERT_TRUE(calendar && mail);
        ASSERT_TRUE(calendar->isChecked() && mail->isChecked());
        int stored = 0;
        // A success adds 1 and a failure 100. Two successes give exactly 2, while a failure passes
        // the limit of the wait at once and then fails the comparison, without waiting for the
        // timeout.
        QObject::connect(tab, &IntegrationsSettingsTab::selectionStored, [&](bool ok) { stored += ok ? 1 : 100; });
        // The second switch is clicked without waiting for the first to be saved, so neither save
        // may undo the other.
        calendar->click();
        mail->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored >= 2; }, 20000));
        EXPECT_EQ(stored, 2);
    }
    QByteArray expected = before;
    // The section's name is part of the search text because "enabled: true" stands under calendar,
    // reminders and mail alike. The rest is kept byte for byte, so any other edit to the file
    // shows up.
    expected.replace("    calendar:\n        enabled: true\n", "    calendar:\n        enabled: false\n");
    expected.replace("    mail:\n        enabled: true\n", "    mail:\n        enabled: false\n");
    EXPECT_EQ(home.readFile(".config/halvorn/config.yaml").toStdString(), expected.toStdString());

    ASSERT_EQ(halvornd->stop(), 0);
    // Started directly and not with startHalvornd(), which would write the fixture's configuration
    // over the file this test is about. TearDown() later stops this new process.
    halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--reminders")});
    ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
    SettingsView again;
    IntegrationsSettingsTab *tab = openTab(again);
    ASSERT_TRUE(tab);
    EXPECT_FALSE(tab->findChild<QCheckBox *>("calendarEnabled")->isChecked());
    EXPECT_FALSE(tab->findChild<QCheckBox *>("mailEnabled")->isChecked());
    EXPECT_TRUE(tab->findChild<QCheckBox *>("remindersEnabled")->isChecked());
}

// The General tab's fields are saved when the user leaves them: config.yaml
// changes on exactly that line; a root halvornd refuses shows its reason and
// leaves the file alone.
TEST_F(SettingsEndToEnd, GeneralTabFieldsAreSavedWhenLeft)
{
    SettingsView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.config().value().name == "Ann Example"; }, 20000));
    ASSERT_TRUE(view.selectTab(SettingsTab::General));
    auto *name = view.findChild<QLineEdit *>("identityName");
    auto *notes = view.findChild<QLineEdit *>("notesRoot");
    ASSERT_TRUE(name && notes);

    // Focus moves (and leaving a field is seen) only in the active window;
    // without a window manager nobody activates it for us.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, 20000));
    // Counts finished saves whether they succeed or not, so the status text has to tell which it
    // was.
    int finished = 0;
    QObject::connect(&view, &SettingsView::saveFinished, [&](bool) { ++finished; });
    name->setFocus();
    // With the old text selected, typing replaces it instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, "Bo Example");
    notes->setFocus(); // leaving the field saves it
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 20000));
    EXPECT_EQ(*view.saveStatus(), "Saved");
    const QByteArray saved = home.readFile(".config/halvorn/config.yaml");
    EXPECT_TRUE(saved.contains("identity:\n    name: \"Bo Example\"\n    email: \"ann@example.org\"\n")) << saved.toStdString();

    notes->selectAll();
    // "Notes" begins with neither a slash nor a tilde, so halvornd refuses it. The file must then
    // equal the bytes read after the first save, which also shows that the new name was kept.
    QTest::keyClicks(notes, "Notes");
    name->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 20000));
    EXPECT_TRUE(view.saveStatus()->contains("notes_root must be an absolute path")) << view.saveStatus()->toStdString();
    EXPECT_EQ(home.readFile(".config/halvorn/config.yaml"), saved);
}

namespace {

// Takes the daemons, files and cleanup from the fixture above and adds the variant as a parameter,
// so each variant runs with its own home and processes.
class SettingsScreenshots : public SettingsEndToEnd, public ::testing::WithParamInterface<const char *>
{
};

} // namespace

// Every tab over the fixture, in both themes, and the Danish texts, as PNGs
// for people to look at.
TEST_P(SettingsScreenshots, EveryTab)
{
    const QString variant = QString::fromLatin1(GetParam());
    const bool danish = variant == "danish";
    // "danish" is a language and not a theme, so it is shown in "light". The choice is stored
    // before the ThemeManager is built, as no setTheme() call follows.
    Defaults::standard().setValue(ThemeManager::selectedThemeIdKey, danish ? QStringLiteral("light") : variant);
    // The active table is shared by the whole process. A destructor puts the empty one back even
    // when an ASSERT leaves the test early, and as it is declared before the view it runs after
    // the view is gone.
    struct EnglishAgain
    {
        ~EnglishAgain() { LanguageManager::setActiveTable(StringTable()); }
    } english;
    if (danish) {
        const auto table = StringTable::forLanguage("da");
        ASSERT_TRUE(table.has_value());
        LanguageManager::setActiveTable(*table);
    }
    ThemeManager manager;
    auto *settings = new SettingsView;
    ThemeAwareView view(settings, &manager);
    view.resize(820, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->config().value().name == "Ann Example"; }, 20000));
    for (SettingsTab tab : settings->tabs()) {
        settings->selectTab(tab);
        // This tab and Profiles fill in after they are selected, so their content is awaited
        // before the picture is taken. Here the status label must also hold the filled circle
        // U+25CF.
        if (tab == SettingsTab::Integrations) {
            auto *integrations = qobject_cast<IntegrationsSettingsTab *>(settings->tabWidget(tab));
            auto *status = integrations->findChild<QLabel *>("bridgeStatus");
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !integrations->isLoading() && status->text().contains(QChar(0x25CF)); }, 20000));
        }
        if (tab == SettingsTab::Profiles) {
            auto *profiles = qobject_cast<ProfilesSettingsTab *>(settings->tabWidget(tab));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !profiles->isLoading() && profiles->currentProfileInfo().has_value(); }, 20000));
        }
        QCoreApplication::processEvents();
        // mkpath() also succeeds when the directory already exists, so repeating it for each tab
        // does no harm.
        QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
        // The variant is part of the name, so the three runs don't overwrite each other's
        // pictures.
        const QString path = QStringLiteral(TARSEL_SCREENSHOT_DIR "/settings-") + SettingsTabs::id(tab)
            + QLatin1Char('-') + variant + QStringLiteral(".png");
        EXPECT_TRUE(view.grab().save(path)) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ThemesAndDanish, SettingsScreenshots, ::testing::Values("tokyo-night", "light", "danish"),
                         [](const auto &info) {
                             // GoogleTest does not accept a hyphen in a test name, so
                             // "tokyo-night" is renamed for the name alone; GetParam() still
                             // returns the theme's real id.
                             const std::string p = info.param;
                             return p == "tokyo-night" ? std::string("tokyoNight") : p;
                         });
