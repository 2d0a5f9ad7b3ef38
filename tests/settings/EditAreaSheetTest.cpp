#include "SettingsTabsFixture.h"

#include "base/L.h"
#include "data/HalvornClient.h"
#include "settings/AreasSettingsTab.h"
#include "settings/EditAreaSheet.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class EditArea : public SettingsTabsEndToEnd
{
protected:
    ConfigAreaItem work()
    {
        ConfigAreaItem area;
        area.id = "work";
        area.name = "Work";
        area.icon = "💼";
        area.color = "#3366FF";
        area.dir = "Areas/Work";
        area.sortOrder = 10;
        area.calendars = {"Work"};
        return area;
    }
    QList<ConfigAreaItem> others()
    {
        ConfigAreaItem homeArea;
        homeArea.id = "home";
        homeArea.name = "Home";
        homeArea.dir = "Areas/Home";
        return {work(), homeArea};
    }
    // A sheet for "work" whose loads have arrived.
    std::unique_ptr<EditAreaSheet> openSheet()
    {
        auto sheet = std::make_unique<EditAreaSheet>(work(), others());
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->isLoaded(); }, 20000));
        return sheet;
    }
    // Saves and waits for the outcome: the message of a failure, or nothing.
    std::optional<QString> saveAndWait(EditAreaSheet &sheet)
    {
        bool done = false;
        std::optional<QString> failure;
        const auto a = QObject::connect(&sheet, &EditAreaSheet::saved, [&] { done = true; });
        const auto b = QObject::connect(&sheet, &EditAreaSheet::saveFailed, [&](const QString &message) {
            failure = message;
            done = true;
        });
        sheet.saveButton()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
        QObject::disconnect(a);
        QObject::disconnect(b);
        return failure;
    }
    QCheckBox *toggle(EditAreaSheet &sheet, const QString &name)
    {
        for (QCheckBox *box : sheet.calendarToggles())
            if (box->text() == name)
                return box;
        return nullptr;
    }
};

} // namespace

// The sheet shows the stored description and the enabled calendars with the
// area's own ticked; the GTD folder is halvornd's root.
TEST_F(EditArea, LoadsTheDescriptionCalendarsAndRoot)
{
    auto sheet = openSheet();
    EXPECT_EQ(sheet->descriptionField()->toPlainText(), "Day job");
    ASSERT_EQ(sheet->calendarToggles().size(), 2);
    EXPECT_EQ(sheet->calendarToggles().at(0)->text(), "Family");
    EXPECT_FALSE(sheet->calendarToggles().at(0)->isChecked());
    EXPECT_TRUE(sheet->calendarToggles().at(1)->isChecked());
    EXPECT_EQ(sheet->gtdRoot(), home.filePath("Documents/GTD"));
}

// A rename with a new folder whose files are moved: every file keeps its
// bytes in the new folder, the old folder is gone, and config.yaml changes in
// the name, folder and calendars only (every calendar off gives an empty
// list; the description, not edited, is not sent and stays).
TEST_F(EditArea, RenamingAndMovingTheFolderMovesEveryFileAndWritesOnlyTheChanges)
{
    home.writeFile("Documents/GTD/Areas/Work/.hidden", "dot file\n");
    home.writeFile("Documents/GTD/Areas/Work/Sub/Notes.org", "* Notes\n");
    auto sheet = openSheet();
    QList<EditAreaSheet::Question> asked;
    sheet->setAsker([&](EditAreaSheet::Question q) {
        asked.append(q);
        return int(EditAreaSheet::Move);
    });
    sheet->nameField()->setText("Job");
    sheet->dirField()->setText("Areas/Job");
    toggle(*sheet, "Work")->setChecked(false);
    const auto failure = saveAndWait(*sheet);
    ASSERT_FALSE(failure) << failure->toStdString();
    EXPECT_EQ(asked, QList<EditAreaSheet::Question>{EditAreaSheet::Question::MoveFiles});
    EXPECT_EQ(home.readFile("Documents/GTD/Areas/Job/Plans.org"), workPlans);
    EXPECT_EQ(home.readFile("Documents/GTD/Areas/Job/.hidden"), "dot file\n");
    EXPECT_EQ(home.readFile("Documents/GTD/Areas/Job/Sub/Notes.org"), "* Notes\n");
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Documents/GTD/Areas/Work")));
    QByteArray expected = configWith("        name: \"Work\"\n        dir: \"Areas/Work\"\n",
                                     "        name: \"Job\"\n        dir: \"Areas/Job\"\n");
    expected.replace("        description: \"Day job\"\n        calendars:\n            - \"Work\"\n",
                     "        description: \"Day job\"\n        calendars: []\n");
    EXPECT_EQ(config(), expected) << config().toStdString();
    EXPECT_EQ(home.readFile("Documents/GTD/Inbox.org"), settingsTabsInbox());
}

// When a file of the old folder is already in the new one, nothing moves,
// nothing is saved, and the sheet stays open saying why.
TEST_F(EditArea, AMoveThatCannotCompleteSavesNothing)
{
    home.writeFile("Documents/GTD/Areas/Job/Plans.org", "* Someone else's plans\n");
    home.writeFile("Documents/GTD/Areas/Work/Another.org", "* Another\n");
    auto sheet = openSheet();
    sheet->setAsker([](EditAreaSheet::Question) { return int(EditAreaSheet::Move); });
    sheet->setVisible(true);
    sheet->nameField()->setText("Job");
    sheet->dirField()->setText("Areas/Job");
    const auto failure = saveAndWait(*sheet);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, L::Settings::moveFilesFailed(L::Settings::moveNameTaken("Plans.org")));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), "Job");
    EXPECT_EQ(config(), settingsTabsConfig());
    EXPECT_EQ(home.readFile("Documents/GTD/Areas/Work/Plans.org"), workPlans);
    EXPECT_EQ(home.readFile("Documents/GTD/Areas/Work/Another.org"), "* Another\n");
    EXPECT_EQ(home.readFile("Documents/GTD/Areas/Job/Plans.org"), "* Someone else's plans\n");
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Documents/GTD/Areas/Job/Another.org")));
}

// A folder outside the GTD folder, or a name the rules refuse, is named in
// the sheet before anything is asked or sent; "Cancel" in the move question
// keeps the sheet with its edits; "Don't Move" saves the folder alone.
TEST_F(EditArea, RefusedInputCancelAndDontMove)
{
    auto sheet = openSheet();
    int questions = 0;
    int answer = EditAreaSheet::Cancel;
    sheet->setAsker([&](EditAreaSheet::Question) {
        ++questions;
        return answer;
    });
    for (const QString &dir : {QString("../Elsewhere"), home.filePath("Elsewhere"), QString("Areas/../../x")}) {
        sheet->dirField()->setText(dir);
        const auto failure = saveAndWait(*sheet);
        ASSERT_TRUE(failure) << dir.toStdString();
        EXPECT_EQ(*failure, L::Settings::areaFolderOutside());
    }
    sheet->dirField()->setText("Areas/Work");
    sheet->nameField()->setText("Home");
    EXPECT_EQ(saveAndWait(*sheet).value_or(""), L::Settings::areaNameTaken("Home"));
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(config(), settingsTabsConfig());

    sheet->nameField()->setText("Work");
    sheet->dirField()->setText("Areas/Job");
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions == 1; }, 20000));
    EXPECT_EQ(sheet->dirField()->text(), "Areas/Job");
    EXPECT_EQ(config(), settingsTabsConfig());

    answer = EditAreaSheet::DontMove;
    EXPECT_FALSE(saveAndWait(*sheet));
    EXPECT_EQ(config(), configWith("dir: \"Areas/Work\"", "dir: \"Areas/Job\""));
    EXPECT_EQ(home.readFile("Documents/GTD/Areas/Work/Plans.org"), workPlans);
}

// An edited description is sent; a migration moves the old id's entries
// onto this area and reports it.
TEST_F(EditArea, AnEditedDescriptionIsSavedAndAMigrationRewritesTheOldId)
{
    home.writeFile("Documents/GTD/Old.org", "* TODO Old errand\n  :PROPERTIES:\n  :AREA: job\n  :END:\n");
    // Wait for halvornd to index the new file.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto tasks = HalvornClient::query("gtd", "tasks");
            return tasks && QJsonDocument(tasks->toArray()).toJson().contains("Old errand");
        },
        20000));
    auto sheet = openSheet();
    EXPECT_FALSE(sheet->migrateButton()->isEnabled());
    sheet->migrateField()->setText("job");
    EXPECT_TRUE(sheet->migrateButton()->isEnabled());
    sheet->setAsker([](EditAreaSheet::Question) { return int(EditAreaSheet::Migrate); });
    std::optional<bool> migrated;
    QObject::connect(sheet.get(), &EditAreaSheet::migrationFinished, [&](bool ok) { migrated = ok; });
    sheet->migrateButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return migrated.has_value(); }, 20000));
    EXPECT_TRUE(*migrated);
    EXPECT_TRUE(sheet->migrateField()->text().isEmpty());
    EXPECT_TRUE(sheet->migrateStatus()->text().startsWith("✓"));
    EXPECT_EQ(home.readFile("Documents/GTD/Old.org"), "* TODO Old errand\n  :PROPERTIES:\n  :AREA: work\n  :END:\n");

    sheet->descriptionField()->setPlainText("Paid work");
    EXPECT_FALSE(saveAndWait(*sheet));
    EXPECT_EQ(config(), configWith("description: \"Day job\"", "description: \"Paid work\""));
}
