/*
 * Checks the areas settings at two levels. Plain tests call AreaInput, AddAreaSheet::folderFor and
 * AreaDetailBuilder directly with literal names, paths and JSON. The AreasTab tests drive an
 * AreasSettingsTab against halvornd: they call load() first, act on the tab or its sheet, wait for
 * the tab's signal where a change is sent, and then compare the listed areas and the config file's
 * bytes with what is expected. The expected files are cut from the fixture's starting text, so
 * that text must keep the work entry, the home entry and the delegates key in this order.
 */
#include "SettingsTabsFixture.h"

#include "base/L.h"
#include "settings/AddAreaSheet.h"
#include "settings/AreaDetailBuilder.h"
#include "settings/AreaDetailPane.h"
#include "settings/AreaInput.h"
#include "settings/AreasSettingsTab.h"
#include "settings/EditAreaSheet.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Text that is not a JSON object gives an empty object and no error, so a typo in a literal shows
// up only as wrong values later in the test.
QJsonObject areasJson(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

class AreasTab : public SettingsTabsEndToEnd
{
protected:
    // A failed ASSERT_TRUE leaves only this helper, not the calling test, so callers still check
    // optional values before they dereference them.
    void load(AreasSettingsTab &tab)
    {
        bool loaded = false;
        // Connected before loadAreas() so that a signal sent during the call is not missed.
        const auto connection = QObject::connect(&tab, &AreasSettingsTab::detailLoaded, [&] { loaded = true; });
        tab.loadAreas();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));
        // The lambda writes to the local flag, which is gone after the return, while the tab lives
        // on and may emit detailLoaded again.
        QObject::disconnect(connection);
    }
    static QStringList ids(const AreasSettingsTab &tab)
    {
        QStringList shown;
        for (const ConfigAreaItem &area : tab.configAreas())
            shown << area.id;
        return shown;
    }
    // AllEntries lists files as well as folders, so comparing two results also shows a stray file
    // at the top level of Areas.
    QStringList areaFolders() { return QDir(home.filePath("Documents/GTD/Areas")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

// The reorder test looks these bytes up in the config file, so indentation, quotes and key order
// must match the fixture's text exactly.
const QByteArray workArea = "    -   id: \"work\"\n"
                            "        name: \"Work\"\n"
                            "        dir: \"Areas/Work\"\n"
                            "        icon: \"💼\"\n"
                            "        color: \"#3366FF\"\n"
                            "        sort_order: 10\n";
const QByteArray homeArea = "    -   id: \"home\"\n"
                            "        name: \"Home\"\n"
                            "        dir: \"Areas/Home\"\n"
                            "        icon: \"🏠\"\n"
                            "        color: \"#888888\"\n"
                            "        sort_order: 20\n";

} // namespace

TEST(AreaInputRules, NamesIdsAndFoldersThatAreRefused)
{
    // "work" clashes with "Work", so taken names are compared without regard to case. The message
    // repeats what was typed, with outer spaces removed: " Home " is reported as "Home".
    const QStringList names{"Work", "Home"};
    struct Case
    {
        QString name;
        QString message;
    };
    // An empty message means the name is accepted. " . " counts as dots and three spaces as blank,
    // so the rules look at the trimmed name, while an inner space, as in "Home Office", is fine.
    const QList<Case> nameCases{
        {"Garden", ""},
        {"Home Office", ""},
        {"a/b", L::Settings::areaNameSlash()},
        {"..", L::Settings::areaNameDots()},
        {" . ", L::Settings::areaNameDots()},
        {"Two\nlines", L::Settings::areaNameOneLine()},
        {"Tab\there", L::Settings::areaNameOneLine()},
        {"   ", L::Settings::areaNameBlank()},
        {"", L::Settings::areaNameBlank()},
        {"work", L::Settings::areaNameTaken("work")},
        {" Home ", L::Settings::areaNameTaken("Home")},
    };
    for (const Case &c : nameCases)
        EXPECT_EQ(AreaInput::nameProblem(c.name, names), c.message) << c.name.toStdString();

    // Ids are stricter than names: a space inside is refused too, and an empty id gets the same
    // message as a malformed one.
    const QStringList ids{"work"};
    for (const char *bad : {"a/b", "..", ".", "two words", "a\\b", "line\nbreak", ""})
        EXPECT_EQ(AreaInput::idProblem(bad, ids), L::Settings::areaIdInvalid()) << bad;
    EXPECT_EQ(AreaInput::idProblem("WORK", ids), L::Settings::areaIdTaken("WORK"));
    EXPECT_EQ(AreaInput::idProblem("garden", ids), "");

    // A path must stay below the GTD root. "Areas/../../x" goes down one level and up two, and
    // "Areas/.." ends at the root itself. Two dots matter only as a whole path part, so "a..b"
    // passes.
    for (const char *bad : {"../Elsewhere", "Areas/../../x", "/etc", "~/x", "", "  ", "a\nb", "..", "Areas/.."})
        EXPECT_EQ(AreaInput::folderProblem(bad), L::Settings::areaFolderOutside()) << bad;
    for (const char *good : {"Areas/Work", "Work", "Life/Health", "Areas/Home Office", "a..b"})
        EXPECT_EQ(AreaInput::folderProblem(good), "") << good;
}

TEST(AreaInputRules, ChosenFoldersAndLookupNames)
{
    EXPECT_EQ(AreaInput::folderFromChosenPath("/h/Documents/GTD/Areas/Work", "/h/Documents/GTD"), "Areas/Work");
    // Choosing the root itself leaves nothing after the prefix is cut, and folderProblem refuses
    // an empty folder.
    EXPECT_EQ(AreaInput::folderFromChosenPath("/h/Documents/GTD", "/h/Documents/GTD"), "");
    // "GTD2" begins with the same characters as the root but is its sibling, so the prefix must
    // end at a path separator. The path comes back unchanged and absolute.
    EXPECT_EQ(AreaInput::folderFromChosenPath("/h/Documents/GTD2/Work", "/h/Documents/GTD"), "/h/Documents/GTD2/Work");
    EXPECT_EQ(AreaInput::lookupName("Areas/Health"), "Health");
    EXPECT_EQ(AreaInput::lookupName("Health"), "Health");
    // The "Areas" part is dropped in the middle of a path as well as at its start.
    EXPECT_EQ(AreaInput::lookupName("Work/Areas/Sport"), "Work/Sport");
    // An empty folder field falls back to "Areas/" plus the name; a typed folder is kept as it is.
    EXPECT_EQ(AddAreaSheet::folderFor("", "Home Office"), "Areas/Home Office");
    EXPECT_EQ(AddAreaSheet::folderFor("Life/Garden", "Garden"), "Life/Garden");
}

// The detail's people, mail folders and counts follow the matching rule:
// "area_id", else "area"; mail folders only of IMAP sources.
TEST(AreaDetailRules, PeopleFoldersAndCountsOfOneArea)
{
    ConfigAreaItem area;
    area.id = "work";
    area.dir = "Areas/Work";
    area.calendars = {"Work"};
    // Kim's area_id says "home" but her area says "work", and she is still expected, so a match on
    // either key is enough. Lee matches on neither, and the last delegate matches but has no name
    // to show.
    const QJsonObject config = areasJson(R"({
        "delegates": [{"name": "Sam", "area_id": "work"}, {"name": "Kim", "area_id": "home", "area": "work"},
                      {"name": "Lee", "area_id": "home"}, {"area_id": "work"}],
        "inbox_sources": [{"type": "imap", "area_id": "work", "account": "Work", "folder": "Projects"},
                          {"type": "imap", "area_id": "work", "account": "Work", "name": "Inbox"},
                          {"type": "imap", "area_id": "work", "account": "Work", "folder": "", "name": "Hidden"},
                          {"type": "imap", "area_id": "work", "folder": "Inbox"},
                          {"type": "email", "area_id": "work", "account": "Other", "folder": "X"}]})");
    // Four of the five projects belong to "work". Only the one without a state counts as active;
    // DONE, ARCHIVED and CANCELLED do not.
    const QJsonArray projects = QJsonDocument::fromJson(R"([{"area_id": "work"}, {"area_id": "work", "state": "DONE"},
        {"area": "work", "state": "ARCHIVED"}, {"area_id": "work", "state": "CANCELLED"}, {"area_id": "home"}])").array();
    // Three tasks match the area, but only the exact "NEXT" is a next action: the lower-case
    // "next" is not counted, and the other "NEXT" belongs to "home".
    const QJsonArray tasks = QJsonDocument::fromJson(R"([{"area_id": "work", "state": "NEXT"},
        {"area_id": "work", "state": "next"}, {"area": "work", "state": "TODO"}, {"area_id": "home", "state": "NEXT"}])").array();
    const AreaDetail detail = AreaDetailBuilder::build(area, areasJson(R"({"name": "Work", "description": "Day job"})"),
                                                       config, projects, tasks);
    EXPECT_EQ(detail.name, "Work");
    EXPECT_EQ(detail.description, "Day job");
    EXPECT_EQ(detail.directory, "Areas/Work");
    EXPECT_EQ(detail.calendars, QStringList{"Work"});
    EXPECT_EQ(detail.delegates, (QStringList{"Sam", "Kim"}));
    // A missing folder falls back to the name ("Work/Inbox"), but an empty one does not, so
    // "Hidden" is left out. A missing account leaves its part empty, giving "/Inbox".
    EXPECT_EQ(detail.imapFolders, (QStringList{"Work/Projects", "Work/Inbox", "/Inbox"}));
    EXPECT_EQ(detail.projectCount, 4);
    EXPECT_EQ(detail.activeProjectCount, 1);
    EXPECT_EQ(detail.taskCount, 3);
    EXPECT_EQ(detail.nextActionCount, 1);

    // With no data at all the builder still returns a detail: the directory comes from the area
    // itself and the counts are 0.
    const AreaDetail empty = AreaDetailBuilder::build(area, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.directory, "Areas/Work");
    EXPECT_EQ(empty.projectCount, 0);
}

// The tab lists the areas in stored order, selects the first and shows its
// detail from halvornd's data.
TEST_F(AreasTab, ListsTheAreasAndShowsTheFirstOnesDetail)
{
    AreasSettingsTab tab;
    load(tab);
    EXPECT_EQ(ids(tab), (QStringList{"work", "home"}));
    ASSERT_TRUE(tab.selectedAreaId());
    EXPECT_EQ(*tab.selectedAreaId(), "work");
    ASSERT_TRUE(tab.areaDetail());
    const AreaDetail &detail = *tab.areaDetail();
    EXPECT_EQ(detail.name, "Work");
    EXPECT_EQ(detail.description, "Day job");
    EXPECT_EQ(detail.delegates, QStringList{"Sam"});
    EXPECT_EQ(detail.calendars, QStringList{"Work"});
    EXPECT_EQ(detail.projectCount, 1);
    EXPECT_EQ(detail.activeProjectCount, 1);
    // halvornd's task list holds the project heading too.
    EXPECT_EQ(detail.taskCount, 3);
    EXPECT_EQ(detail.nextActionCount, 1);
    EXPECT_TRUE(tab.detailPane()->showsDetail());
}

// Adding from the sheet appends exactly the new area's lines and makes its
// folder; the list is reloaded from halvornd.
TEST_F(AreasTab, AddingAnAreaWritesItsLinesAndFolder)
{
    AreasSettingsTab tab;
    load(tab);
    AddAreaSheet *sheet = tab.openAddSheet();
    // Nothing has been typed yet, so the sheet cannot be submitted.
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    sheet->idField()->setText("garden");
    sheet->nameField()->setText("Garden");
    sheet->iconField()->setText("🌱");
    bool reloaded = false;
    // Connected after load() and before the click, so the flag stands for the reload that follows
    // the add.
    QObject::connect(&tab, &AreasSettingsTab::areasLoaded, [&] { reloaded = true; });
    sheet->addButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded; }, 20000));
    EXPECT_EQ(ids(tab), (QStringList{"work", "home", "garden"}));
    // The folder field was left empty, so dir is built from the name. The sort order continues the
    // stored 10 and 20 with 30. The second text ends with the delegates key again, which places
    // the new entry directly before it.
    EXPECT_EQ(config(), configWith("delegates:\n", "    -   id: \"garden\"\n"
                                                   "        name: \"Garden\"\n"
                                                   "        dir: \"Areas/Garden\"\n"
                                                   "        icon: \"🌱\"\n"
                                                   "        color: \"#888888\"\n"
                                                   "        sort_order: 30\n"
                                                   "        focus: false\n"
                                                   "        description: \"\"\n"
                                                   "        calendars: []\n"
                                                   "        responsibilities: []\n"
                                                   "        standards: []\n"
                                                   "        review_questions: []\n"
                                                   "delegates:\n"))
        << config().toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath("Documents/GTD/Areas/Garden")).isDir());
}

// Names and folders the rules refuse, and names or ids already taken, are
// named in the sheet; nothing reaches halvornd and nothing changes on disk.
TEST_F(AreasTab, BadInputIsRefusedInTheSheetAndChangesNothing)
{
    AreasSettingsTab tab;
    load(tab);
    struct Case
    {
        QString id, name, dir, message;
    };
    // Each row spoils one typed field and leaves the others acceptable, so the message shows which
    // rule spoke. "Work" as an id clashes with "work" although the name "Job" is free.
    const QList<Case> cases{
        {"ab", "a/b", "", L::Settings::areaNameSlash()},
        {"dots", "..", "", L::Settings::areaNameDots()},
        {"two", "Two\nlines", "", L::Settings::areaNameOneLine()},
        {"blank", "   ", "", L::Settings::areaNameBlank()},
        {"job", "work", "", L::Settings::areaNameTaken("work")},
        {"Work", "Job", "", L::Settings::areaIdTaken("Work")},
        {"up", "Up", "../Elsewhere", L::Settings::areaFolderOutside()},
        {"abs", "Abs", home.filePath("Elsewhere"), L::Settings::areaFolderOutside()},
        {"a/b", "AB", "", L::Settings::areaIdInvalid()},
    };
    const QStringList foldersBefore = areaFolders();
    for (const Case &c : cases) {
        AddAreaSheet *sheet = tab.openAddSheet();
        sheet->idField()->setText(c.id);
        sheet->nameField()->setText(c.name);
        sheet->dirField()->setText(c.dir);
        sheet->addButton()->click();
        // There is no wait after the click: the refusal must be in place when click() returns.
        EXPECT_TRUE(sheet->isVisible()) << c.name.toStdString();
        EXPECT_EQ(sheet->errorLabel()->text(), c.message) << c.name.toStdString();
        // isVisibleTo() asks whether the label itself is shown within the sheet, whatever the
        // state of the windows above it.
        EXPECT_TRUE(sheet->errorLabel()->isVisibleTo(sheet));
        sheet->close();
    }
    EXPECT_EQ(config(), settingsTabsConfig());
    EXPECT_EQ(areaFolders(), foldersBefore);
    // "../Elsewhere" taken from Documents/GTD would have landed here.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Documents/Elsewhere")));
}

// Moving a row stores the whole order, renumbered.
TEST_F(AreasTab, ReorderingStoresTheNewOrder)
{
    AreasSettingsTab tab;
    load(tab);
    QList<bool> stored;
    QObject::connect(&tab, &AreasSettingsTab::orderStored, [&](bool ok) { stored.append(ok); });
    // Takes Home from index 1 to index 0, which pushes Work down to index 1.
    tab.moveArea(1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored.size() == 1; }, 20000));
    EXPECT_TRUE(stored.first());
    EXPECT_EQ(ids(tab), (QStringList{"home", "work"}));
    // The numbers follow the new positions: Home, now first, gets 10 and Work gets 20.
    QByteArray movedHome = homeArea;
    movedHome.replace("sort_order: 20", "sort_order: 10");
    QByteArray movedWork = workArea;
    movedWork.replace("sort_order: 10", "sort_order: 20");
    QByteArray expected = settingsTabsConfig();
    const qsizetype work = expected.indexOf(workArea);
    // From here on this offset hides the fixture's member of the same name.
    const qsizetype home = expected.indexOf(homeArea);
    // indexOf() gives -1 for text it cannot find, and the cuts below would then quietly take the
    // wrong bytes.
    ASSERT_GE(work, 0);
    ASSERT_GT(home, work);
    // Runs up to the next entry, so lines after sort_order travel with their area and must come
    // out unchanged.
    const QByteArray workBlock = expected.mid(work, home - work);
    const qsizetype homeEnd = expected.indexOf("delegates:\n", home);
    const QByteArray homeBlock = expected.mid(home, homeEnd - home);
    QByteArray newWork = workBlock;
    newWork.replace(workArea, movedWork);
    QByteArray newHome = homeBlock;
    newHome.replace(homeArea, movedHome);
    // Both entries form one stretch from work to homeEnd, so a single replacement swaps them and
    // leaves all other bytes alone.
    expected.replace(work, homeEnd - work, newHome + newWork);
    EXPECT_EQ(config(), expected) << config().toStdString();
}

// Removing asks first; "Cancel" keeps the area; confirming takes out its
// lines and keeps its folder and files.
TEST_F(AreasTab, RemovingAsksFirstAndKeepsTheFiles)
{
    AreasSettingsTab tab;
    load(tab);
    // Sets the answer in advance, so no dialog waits for a click.
    tab.setConfirmationAnswer(false);
    tab.removeArea(tab.configAreas().at(1)); // answered at once: nothing is sent
    EXPECT_EQ(config(), settingsTabsConfig());

    tab.setConfirmationAnswer(true);
    QList<bool> removed;
    QObject::connect(&tab, &AreasSettingsTab::areaRemoved, [&](bool ok) { removed.append(ok); });
    bool reloaded = false;
    QObject::connect(&tab, &AreasSettingsTab::areasLoaded, [&] { reloaded = true; });
    tab.removeArea(tab.configAreas().at(1));
    // Waits for both signals without relying on which comes first; the list is read only after the
    // reload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed.size() == 1 && reloaded; }, 20000));
    EXPECT_TRUE(removed.first());
    EXPECT_EQ(ids(tab), QStringList{"work"});
    QByteArray expected = settingsTabsConfig();
    const qsizetype start = expected.indexOf(homeArea);
    // Home is the last area, so its entry ends where the delegates key begins.
    const qsizetype end = expected.indexOf("delegates:\n", start);
    expected.remove(start, end - start);
    EXPECT_EQ(config(), expected) << config().toStdString();
    EXPECT_EQ(home.readFile("Documents/GTD/Areas/Home/Garden.org"), "* TODO Mow the lawn\n");
}
