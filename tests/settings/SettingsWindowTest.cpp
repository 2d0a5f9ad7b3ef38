/*
 * Drives the settings window and its General and Integrations tabs through their widgets and
 * checks what comes of it in three places: the ConfigBinding record, the stored defaults and the
 * requests that reached a fake daemon. A fake daemon listens on the socket path the real client
 * uses and has its replies set before the view or tab that needs them is shown, since showing
 * starts the loading. Answers arrive through the event loop, so the tests wait for a visible
 * result before they go on.
 */
#include "SettingsTestSupport.h"

#include "data/BridgeClient.h"
#include "data/HalvornClient.h"
#include "platform/Defaults.h"
#include "settings/AppRelaunch.h"
#include "settings/ConfigBinding.h"
#include "settings/GeneralSettingsTab.h"
#include "settings/IntegrationsSettingsTab.h"
#include "settings/SettingsTabRegistry.h"
#include "settings/SettingsView.h"
#include "support/FakeDaemon.h"
#include "base/LanguageManager.h"
#include "support/TempHome.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Defaults, tab factories and the relaunch request are reached through static calls and outlast a
// single test. They are cleared on both sides of each test, so that neither a leftover factory nor
// a stored language changes the next one's result.
class SettingsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        SettingsTabRegistry::clear();
        AppRelaunch::resetForTesting();
    }
    void TearDown() override
    {
        // A factory may hold references to a test's local variables, which are gone by now, so
        // none may stay registered.
        SettingsTabRegistry::clear();
        AppRelaunch::resetForTesting();
        Defaults::resetForTesting();
    }

    // As a member it exists before SetUp and until after TearDown, so both resets run with this
    // home in place.
    TempHome home;
};

// Gives only part of the configuration. The name "Ann" differs from the initial record, which lets
// a test tell that this reply has been loaded.
const char *const configReply = R"({"success":true,"data":{"identity":{"name":"Ann","language":"en"},
    "paths":{"gtd_root":"~/Org"},"integrations":{"calendar":{"enabled":true,"enabled_calendars":["Work"]},
    "reminders":{"enabled":true,"enabled_lists":["Groceries"]}}}})";

} // namespace

// The tabs in their order; hosted tabs appear only once a factory is set,
// and the record-editing ones get the window's record and save action.
TEST_F(SettingsWindow, TabsInOrderWithHostedTabs)
{
    {
        // This view is gone before any factory is set, so it shows the built-in tabs alone.
        SettingsView view;
        EXPECT_EQ(view.tabs(), (QList<SettingsTab>{SettingsTab::Profiles, SettingsTab::General,
                                                   SettingsTab::Appearance, SettingsTab::Integrations}));
    }
    // Filled in by the factory below when the window calls it, to show what a hosted tab is
    // handed.
    ConfigBinding *seen = nullptr;
    std::function<void()> save;
    SettingsTabRegistry::setFactory(SettingsTab::Contexts, [&](const SettingsTabRegistry::Context &context) {
        seen = context.config;
        save = context.onSave;
        return new QLabel("contexts");
    });
    SettingsTabRegistry::setFactory(SettingsTab::Permissions,
                                    [](const SettingsTabRegistry::Context &) { return new QLabel("permissions"); });
    SettingsView view;
    // Contexts was registered before Permissions but comes after it: the window sets the order,
    // not the registration.
    EXPECT_EQ(view.tabs(), (QList<SettingsTab>{SettingsTab::Profiles, SettingsTab::General, SettingsTab::Appearance,
                                               SettingsTab::Permissions, SettingsTab::Integrations,
                                               SettingsTab::Contexts}));
    // Compares addresses, because a tab holding a copy would make edits the window does not see.
    EXPECT_EQ(seen, &view.config());
    EXPECT_TRUE(bool(save));
    EXPECT_TRUE(view.selectTab(SettingsTab::Contexts));
    EXPECT_EQ(view.currentTab(), SettingsTab::Contexts);
    // Checklists has no factory here, so there is no such tab and the selection is refused.
    EXPECT_FALSE(view.selectTab(SettingsTab::Checklists));
}

// Without halvornd the first showing keeps the initial record and notes the
// failure; with it each showing replaces the record (edits made only in the
// record are gone), and a save shows "Saved" or the failure.
TEST_F(SettingsWindow, LoadsEachShowingAndSaves)
{
    {
        SettingsView view;
        view.show();
        // Nothing listens on the socket yet, so the load ends in failure, and that too must clear
        // the loading state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, 20000));
        EXPECT_EQ(view.errorMessage(), std::optional<QString>("Failed to load config"));
        const ConfigData &c = view.config().value();
        EXPECT_EQ(c.timezone, "Europe/Copenhagen");
        EXPECT_EQ(c.language, "en");
        EXPECT_EQ(c.gtdRoot, "~/Documents/GTD");
        // The fields are filled from the initial record as well, not left blank after the failure.
        auto *root = view.findChild<QLineEdit *>("gtdRoot");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->text(), "~/Documents/GTD");
    }

    FakeDaemon daemon(HalvornClient::socketPath());
    ASSERT_TRUE(daemon.isListening());
    daemon.setReply("config", "get", replyLine(configReply));
    daemon.setReply("config", "save", replyLine(R"({"success":true,"data":{"saved":true}})"));
    // Answers every command without a reply of its own, such as the Profiles tab's question. That
    // refusal must not show up as the window's own error, which is checked below.
    daemon.setDefaultReply(replyLine(R"({"success":false,"error":"not here"})"));
    SettingsView view;
    view.show();
    // Waits for the name rather than for the end of loading, as the name proves that the reply has
    // reached the record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.config().value().name == "Ann"; }, 20000));
    EXPECT_FALSE(view.errorMessage().has_value());
    auto *name = view.findChild<QLineEdit *>("identityName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Ann");
    // Selecting first makes the typing replace "Ann" instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, "Bo");
    EXPECT_EQ(view.config().value().name, "Bo");
    // The window's load sends empty parameters (the Profiles tab asks for "paths" beside it).
    bool emptyParams = false;
    for (const QJsonObject &request : requestsFor(daemon.requestObjects(), "get"))
        emptyParams = emptyParams || request.value("params") == QJsonObject();
    EXPECT_TRUE(emptyParams);

    // "Bo" was typed but not saved, so the next showing loads "Ann" over it. The same line edit is
    // read again afterwards: the field is refreshed in place, not rebuilt.
    view.hide();
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.config().value().name == "Ann"; }, 20000));
    EXPECT_EQ(name->text(), "Ann");

    view.saveConfig();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.saveStatus().has_value(); }, 20000));
    EXPECT_EQ(*view.saveStatus(), "Saved");
    // Waiting for the status to go also prepares the next step: a status seen after the second
    // save can then only come from that save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.saveStatus().has_value(); }, 20000)) << "cleared after 2 s";

    // Replaces the earlier reply to the same command, so the next save is refused.
    daemon.setReply("config", "save", replyLine(R"({"success":false,"error":"disk full"})"));
    view.saveConfig();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.saveStatus().has_value(); }, 20000));
    auto *status = view.findChild<QLabel *>("settingsStatus");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    // Only the beginning is compared, which leaves room for a reason after it.
    EXPECT_TRUE(status->text().startsWith("Not saved")) << status->text().toStdString();
}

// A language picked in the General tab is the one the next start uses,
// without the restart button: a normal quit and start apply it.
TEST_F(SettingsWindow, APickedLanguageAppliesAtTheNextStart)
{
    AppRelaunch::resetForTesting();
    ConfigBinding config;
    Defaults::standard().remove("app.language");
    config.edit([](ConfigData &d) { d.language = "en"; });
    // No save action is given, so the pick has to take effect through the record and the defaults
    // alone.
    GeneralSettingsTab tab(config, {});
    tab.show();
    auto *language = tab.findChild<QComboBox *>("identityLanguage");
    ASSERT_TRUE(language);
    language->setFocus();
    // A key press makes the combo box emit activated as a user's pick does, which
    // setCurrentIndex() alone would not.
    QTest::keyClick(language, Qt::Key_Down); // English to Dansk
    EXPECT_EQ(config.value().language, "da");
    EXPECT_FALSE(AppRelaunch::isRequested());
    EXPECT_EQ(Defaults::standard().string("app.language"), std::optional<QString>("da"));
    // The stored "da" wins over the en_US locale passed in, which is what makes the next start
    // Danish.
    EXPECT_EQ(LanguageManager::effectiveCode(Defaults::standard().string(LanguageManager::languageKey),
                                             QLocale(QStringLiteral("en_US"))),
              "da");
    EXPECT_TRUE(tab.restartButton()->isVisible()) << "this run still shows its first language";
}

// The General tab's language, editor and layout choices.
TEST_F(SettingsWindow, GeneralTabChoices)
{
    ConfigBinding config;
    // One starting state: the language in the defaults, if any, the one in the configuration, and
    // what the tab should make of them.
    struct Case
    {
        std::optional<QString> stored;
        QString configured;
        QString initial;
        bool buttonAtOnce;
    };
    // The button shows when the configured language differs from the initial one. With nothing
    // stored, the configured "en" is also the initial language, so there is no button. A stored
    // "system" against "en" differs, so the button is there at once. "da" on both sides agrees, so
    // it stays hidden.
    const Case cases[] = {{std::nullopt, "en", "en", false},
                          {QString("system"), "en", "system", true},
                          {QString("da"), "da", "da", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.initial.toStdString());
        // Each row sets or removes the key itself, so no row inherits the value of the one before.
        if (c.stored)
            Defaults::standard().setValue("app.language", *c.stored);
        else
            Defaults::standard().remove("app.language");
        config.edit([&](ConfigData &d) { d.language = c.configured; });
        // Built anew for each row, after both values are in place, because the tab works out its
        // initial language from them.
        GeneralSettingsTab tab(config, {});
        tab.show();
        EXPECT_EQ(tab.initialLanguage(), c.initial);
        EXPECT_EQ(tab.restartButton()->isVisible(), c.buttonAtOnce);
    }

    // The last row left "da" stored. Without the key the tab below starts from the configured
    // "en".
    Defaults::standard().remove("app.language");
    config.edit([](ConfigData &d) { d.language = "en"; });
    int saves = 0;
    GeneralSettingsTab tab(config, [&] { ++saves; });
    tab.show();
    auto *language = tab.findChild<QComboBox *>("identityLanguage");
    ASSERT_TRUE(language);
    language->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated, the signal for a user's pick, so the test emits
    // it.
    Q_EMIT language->activated(1);
    EXPECT_EQ(config.value().language, "da");
    EXPECT_TRUE(tab.restartButton()->isVisible());
    language->setCurrentIndex(0);
    Q_EMIT language->activated(0);
    // Back at the initial "en" there is nothing to restart for: the comparison is with the first
    // language, not with the last pick.
    EXPECT_FALSE(tab.restartButton()->isVisible());
    // An edit of the record from outside the tab. It moves the combo box but does not save, which
    // matters for the count of saves below.
    config.edit([](ConfigData &d) { d.language = "fr"; });
    EXPECT_EQ(language->currentIndex(), -1) << "a code of neither entry selects nothing";

    // The restart saves, stores the configured code unchanged and asks for a relaunch.
    QTest::mouseClick(tab.restartButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return AppRelaunch::isRequested(); }, 5000));
    // Two picks, Dansk and back to English, and one restart make three; the edit to "fr" adds
    // none.
    EXPECT_EQ(saves, 3) << "each language pick saves, and so does the restart";
    EXPECT_EQ(Defaults::standard().string("app.language"), std::optional<QString>("fr"));
    // The same code is also stored as a list of one under this second key.
    EXPECT_EQ(Defaults::standard().stringList("AppleLanguages"), std::optional<QStringList>(QStringList{"fr"}));

    // Terminal: one that is not installed hides the window title and says
    // so; Ghostty brings the stored title back. iTerm is not offered here.
    auto *terminal = tab.findChild<QComboBox *>("editorTerminal");
    auto *title = tab.findChild<QLineEdit *>("editorWindowTitle");
    auto *warning = tab.findChild<QLabel *>("terminalWarning");
    ASSERT_TRUE(terminal && title && warning);
    // Written straight to the defaults while the tab is open; the tab must follow such changes
    // without a pick in its combo box.
    Defaults::standard().setValue("editor.terminal", "Ghostty");
    Defaults::standard().setValue("editor.windowTitle", "GTD");
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "GTD");
    EXPECT_EQ(terminal->findData("iTerm"), -1);
    // Only Ghostty is installed.
    const QByteArray path = qgetenv("PATH");
    // An empty script is enough, as the test looks only at whether the terminal counts as
    // installed, and does not start it.
    ASSERT_TRUE(home.writeFile("bin/ghostty", "#!/bin/sh\n"));
    QFile::setPermissions(home.filePath("bin/ghostty"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // PATH is replaced, not extended, so a Konsole on the machine running the test cannot change
    // the result.
    qputenv("PATH", home.filePath("bin").toUtf8());
    const int konsole = terminal->findData("Konsole");
    ASSERT_GE(konsole, 0);
    terminal->setCurrentIndex(konsole);
    // Again the signal of a user's pick, which is what stores the choice.
    Q_EMIT terminal->activated(konsole);
    EXPECT_EQ(Defaults::standard().string("editor.terminal"), std::optional<QString>("Konsole"));
    EXPECT_FALSE(title->isVisible());
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), "Konsole is not installed: Open in Editor cannot start it");
    Defaults::standard().setValue("editor.terminal", "ghostty");
    // "ghostty" differs from the entry "Ghostty" in its first letter, so no entry is selected.
    EXPECT_EQ(terminal->currentIndex(), -1) << "the comparison is exact";
    Defaults::standard().setValue("editor.terminal", "Ghostty");
    EXPECT_EQ(title->text(), "GTD");
    EXPECT_FALSE(warning->isVisible());
    // The environment belongs to the whole process, so the saved PATH goes back for whatever runs
    // next.
    qputenv("PATH", path);

    // A layout applies at once.
    auto *compact = tab.findChild<QRadioButton *>("layout-Compact");
    ASSERT_TRUE(compact);
    // Acts like a user's click, and the value is read straight after it, with no wait, save or
    // restart between.
    compact->click();
    EXPECT_EQ(Defaults::standard().string("layoutMode"), std::optional<QString>("Compact"));
}

// The Integrations tab: the bridge's lists matched by title, each change
// sending the whole list and a save; a refused change says so.
TEST_F(SettingsWindow, IntegrationsTabSendsTitles)
{
    // Two daemons take part: halvornd receives the configuration changes, and the bridge supplies
    // the calendars and reminder lists to choose from.
    FakeDaemon halvornd(HalvornClient::socketPath());
    FakeDaemon bridge(BridgeClient::socketPath());
    ASSERT_TRUE(halvornd.isListening() && bridge.isListening());
    halvornd.setDefaultReply(replyLine(R"({"success":true,"data":{}})"));
    // Chosen to expose wrong matching. One calendar has the id "Home" but the title "Family", and
    // two share the title "Work".
    bridge.setReply("calendar", "calendars", replyLine(R"({"success":true,"data":{"calendars":[
        {"id":"c1","title":"Work","color":"#FF0000"},{"id":"Home","title":"Family"},{"id":"c3","title":"Work"}]}})"));
    // One list gives its text as "name", the other as "title", and both must be read. Only the
    // second has a count, which is shown in brackets after its title.
    bridge.setReply("reminders", "lists", replyLine(R"({"success":true,"data":{"lists":[
        {"id":"l1","name":"Groceries"},{"id":"l2","title":"Errands","count":2}]}})"));
    bridge.setReply("bridge", "ping", replyLine(R"({"success":true,"data":{"pong":true}})"));

    ConfigBinding config;
    // "Home" is the id of the Family calendar, not a title, so it must switch nothing on.
    config.edit([](ConfigData &d) {
        d.enabledCalendars = {"Work", "Home"};
        d.enabledReminderLists = {"Groceries"};
    });
    IntegrationsSettingsTab tab(config, {});
    tab.show();
    // The size is checked too, as a load can end without having brought the three calendars.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.isLoading() && tab.availableCalendars().size() == 3; }, 20000));
    QStringList enabled;
    for (const CalendarItem &c : tab.availableCalendars())
        enabled << c.title + (c.enabled ? "+" : "-");
    EXPECT_EQ(enabled, (QStringList{"Work+", "Family-", "Work+"})) << "matched by title, never by id";
    EXPECT_EQ(tab.availableReminderLists().at(0).title, "Groceries");
    EXPECT_TRUE(tab.availableReminderLists().at(0).enabled);
    auto *lists = tab.findChild<QListWidget *>("reminderList");
    EXPECT_EQ(lists->item(0)->text(), "Groceries");
    EXPECT_EQ(lists->item(1)->text(), "Errands  (2)");
    // The connection status is waited for on its own, since the lists being there does not mean it
    // has been updated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.findChild<QLabel *>("bridgeStatus")->text().contains("Connected"); },
                                20000));

    // Counts changes that have been answered, whether accepted or refused; the refused one below
    // counts as well.
    int stored = 0;
    QObject::connect(&tab, &IntegrationsSettingsTab::selectionStored, [&](bool) { ++stored; });
    // Drops the requests made while loading, so that only those of the switches are compared.
    halvornd.clearRequests();
    // Three switches without waiting in between, each building on the one before. From Work, Work,
    // turning on index 1 gives Work, Family, Work; turning off index 0 leaves Family, Work;
    // turning off index 2 leaves Family. "Home" is in none of them, because the list is made up of
    // the titles of the calendars on offer.
    tab.setCalendarEnabled(1, true);
    tab.setCalendarEnabled(0, false);
    tab.setCalendarEnabled(2, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored == 3; }, 20000));
    const QList<QJsonObject> sent = halvornd.requestObjects();
    // Each set is followed by its save before the next set goes out, although the switches were
    // made in one go.
    EXPECT_EQ(commandsOf(sent), (QStringList{"config/set", "config/save", "config/set", "config/save", "config/set",
                                             "config/save"}));
    QStringList values;
    for (const QJsonObject &request : requestsFor(sent, "set"))
        values << QJsonDocument(request.value("params").toObject().value("value").toArray()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(values, (QStringList{R"(["Work","Family","Work"])", R"(["Family","Work"])", R"(["Family"])"}));
    EXPECT_EQ(config.value().enabledCalendars, QStringList{"Family"});

    // A Reminders list switch sends only that list; halvornd adds it to its
    // lists or takes it out itself. No whole list goes out.
    halvornd.clearRequests();
    // Refuses just this command; others still get the default success.
    halvornd.setReply("config", "reminder_lists", replyLine(R"({"success":false,"error":"no"})"));
    tab.setReminderListEnabled(1, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored == 4; }, 20000));
    EXPECT_EQ(commandsOf(halvornd.requestObjects()), QStringList{"config/reminder_lists"});
    EXPECT_EQ(requestsFor(halvornd.requestObjects(), "reminder_lists").last().value("params").toObject(),
              (QJsonObject{{"action", "add"}, {"name", "Errands"}}));
    EXPECT_TRUE(tab.findChild<QLabel *>("integrationsError")->isVisible());

    // A click on a row switches it.
    QTest::mouseClick(lists->viewport(), Qt::LeftButton, {}, lists->visualItemRect(lists->item(0)).center());
    // The row flips at once, before halvornd has answered.
    EXPECT_FALSE(tab.availableReminderLists().at(0).enabled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored == 5; }, 20000));
    // Both list changes were refused, yet the record keeps the choices made in the tab: Errands
    // switched on, Groceries off.
    EXPECT_EQ(config.value().enabledReminderLists, QStringList{"Errands"});

    // The calendar switch hides the panel but keeps its choices.
    auto *panelList = tab.findChild<QListWidget *>("calendarList");
    // The switch is changed in the record rather than by a click, and the panel must follow at
    // once, with no wait.
    config.edit([](ConfigData &d) { d.calendarEnabled = false; });
    EXPECT_FALSE(panelList->isVisible());
    config.edit([](ConfigData &d) { d.calendarEnabled = true; });
    EXPECT_TRUE(panelList->isVisible());
    EXPECT_EQ(panelList->count(), 3);
}

// An empty list says why it is empty instead of showing an empty box.
TEST_F(SettingsWindow, IntegrationsTabSaysWhyAListIsEmpty)
{
    // No bridge is started yet, so halvornd answers while the request for calendars and lists
    // finds no listener.
    FakeDaemon halvornd(HalvornClient::socketPath());
    ASSERT_TRUE(halvornd.isListening());
    halvornd.setDefaultReply(replyLine(R"({"success":true,"data":{}})"));
    auto placeholders = [](IntegrationsSettingsTab &tab) {
        return QStringList{tab.findChild<QLabel *>("calendarListPlaceholder")->text(),
                           tab.findChild<QLabel *>("reminderListPlaceholder")->text()};
    };
    ConfigBinding config;
    {
        // halvorn-bridge not running: the lists cannot be fetched.
        IntegrationsSettingsTab tab(config, {});
        // Read before the tab is shown, so the loading text must be there from construction.
        EXPECT_EQ(placeholders(tab), (QStringList{"Loading calendars...", "Loading reminder lists..."}));
        int answers = 0;
        // Connected before show() so that no answer is missed. Both signals are also sent when
        // fetching fails, which is why two answers are expected without a bridge.
        QObject::connect(&tab, &IntegrationsSettingsTab::calendarsLoaded, [&] { ++answers; });
        QObject::connect(&tab, &IntegrationsSettingsTab::reminderListsLoaded, [&] { ++answers; });
        tab.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 2; }, 20000));
        EXPECT_EQ(placeholders(tab), (QStringList{"halvorn-bridge did not answer", "halvorn-bridge did not answer"}));
        EXPECT_TRUE(tab.findChild<QLabel *>("calendarListPlaceholder")->isVisible());
        // The placeholder takes the place of the list; the two are not shown together.
        EXPECT_FALSE(tab.findChild<QListWidget *>("calendarList")->isVisible());
    }
    // Started after the first tab is gone, so a new tab does the loading and finds a bridge that
    // answers with empty lists.
    FakeDaemon bridge(BridgeClient::socketPath());
    ASSERT_TRUE(bridge.isListening());
    bridge.setReply("calendar", "calendars", replyLine(R"({"success":true,"data":{"calendars":[]}})"));
    bridge.setReply("reminders", "lists", replyLine(R"({"success":true,"data":{"lists":[]}})"));
    IntegrationsSettingsTab tab(config, {});
    tab.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.isLoading(); }, 20000));
    EXPECT_EQ(placeholders(tab), (QStringList{"No calendars available", "No reminder lists available"}));
    EXPECT_TRUE(tab.findChild<QLabel *>("reminderListPlaceholder")->isVisible());
    EXPECT_FALSE(tab.findChild<QListWidget *>("reminderList")->isVisible());
    // Two lines that say so follow one another, in a tall window too: the
    // reminder lists' panel starts right under the calendars' line.
    tab.resize(900, 900);
    // Lets the layout take up the new size before any position is measured.
    QCoreApplication::processEvents();
    auto *calendars = tab.findChild<QLabel *>("calendarListPlaceholder");
    auto *reminders = tab.findChild<QLabel *>("reminderListPlaceholder");
    // Where the calendars' line of text ends (it sits at its label's top).
    const int calendarsEnd = calendars->mapTo(&tab, QPoint(0, 0)).y() + calendars->sizeHint().height();
    // The labels may have different parents, so both positions are converted to the tab's
    // coordinates. The calendars' end uses sizeHint() because height() would include any space the
    // label was stretched to fill.
    const int remindersStart = reminders->mapTo(&tab, QPoint(0, 0)).y();
    // The limit grows with the font: at a line height of 16 it is 4 * 16 + 40 = 104 pixels, room
    // for a heading and margins but not for an empty stretched box.
    EXPECT_LT(remindersStart - calendarsEnd, 4 * reminders->fontMetrics().height() + 40);
}
