/*
 * Drives the delegates tab and its add and edit sheets against a running halvornd, then checks the
 * config.yaml that halvornd leaves behind. Each test on the fixture loads halvornd's configuration
 * into a ConfigBinding, builds the tab on that binding and works through the sheets' fields and
 * buttons. Outcomes arrive as signals, so a test connects first, clicks, and then runs the event
 * loop until a flag is set or a widget shows. The list shows what the tab holds, while config()
 * shows what was written. One plain test checks the record-building helpers alone.
 */
#include "SettingsTabsFixture.h"

#include "base/L.h"
#include "delegates/ContactsPickerViewController.h"
#include "settings/AddDelegateSheet.h"
#include "settings/ConfigBinding.h"
#include "settings/ConfigData.h"
#include "settings/DelegatesSettingsTab.h"
#include "settings/EditDelegateSheet.h"
#include "settings/HalvornConfig.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

class DelegatesTab : public SettingsTabsEndToEnd
{
protected:
    // Returns void because a fatal gtest assertion may only stand in a void function. It ends
    // load() alone; the calling test runs on, marked as failed.
    void load(ConfigBinding &binding)
    {
        const auto data = HalvornConfig::get();
        ASSERT_TRUE(data);
        binding.replace(ConfigData::fromJson(*data));
    }
    // Reads the rows from the list widget and not from the binding, so a comparison shows that the
    // tab has redrawn itself, and in which order.
    static QStringList names(const DelegatesSettingsTab &tab)
    {
        QStringList shown;
        for (int i = 0; i < tab.list()->count(); ++i)
            shown << tab.list()->item(i)->text();
        return shown;
    }
    // The fixture's "sam" record: from its line to the next section.
    QByteArray samBlock()
    {
        const QByteArray yaml = settingsTabsConfig();
        // The search text includes the line's indentation, so the block is made of whole lines and
        // can be joined to "delegates:\n", as the removal test does.
        const qsizetype start = yaml.indexOf("    -   id: \"sam\"\n");
        const qsizetype end = yaml.indexOf("inbox_sources:", start);
        return yaml.mid(start, end - start);
    }
};

} // namespace

TEST(DelegateRecords, FromAContactAndIdsFromNames)
{
    ContactData contact;
    contact.id = "c-42";
    contact.givenName = "Ann";
    contact.familyName = "Lee";
    contact.emailAddresses = {"ann@example.org", "ann@home.example"};
    contact.phoneNumbers = {"+45 1234"};
    contact.organizationName = "Acme";
    contact.jobTitle = "Buyer";
    const DelegateItem item = AddDelegateSheet::fromContact(contact);
    // The contact's id serves twice: as the person's own id and as the link back to the address
    // book. A person typed by hand gets an id made from the name and an empty contact_id.
    EXPECT_EQ(item.personId, "c-42");
    EXPECT_EQ(item.contactId, std::optional<QString>("c-42"));
    EXPECT_EQ(item.name, "Ann Lee");
    EXPECT_EQ(item.email, "ann@example.org");
    EXPECT_EQ(item.emailAddresses.size(), 2);
    EXPECT_EQ(item.phone, "+45 1234");
    EXPECT_EQ(item.organization, "Acme");
    EXPECT_EQ(item.jobTitle, "Buyer");
    // With both names empty the joined name must be empty too, not the single space that would
    // separate them.
    EXPECT_EQ(AddDelegateSheet::fromContact(ContactData{}).name, "");

    EXPECT_EQ(AddDelegateSheet::idFromName("Team Lead"), "team-lead");
    // Two spaces give two hyphens, since runs are not collapsed, and Å is lowercased to å, not
    // dropped or turned into plain ASCII.
    EXPECT_EQ(AddDelegateSheet::idFromName("Åse  Ø"), "åse--ø");
}

// A person typed by hand is added with exactly their lines; adding the same
// person again is refused in the sheet, which keeps the input; a blank name
// cannot be added.
TEST_F(DelegatesTab, AddingByHandWritesThePersonAndADuplicateIsRefused)
{
    ConfigBinding binding;
    load(binding);
    DelegatesSettingsTab tab(binding, [] {});
    ASSERT_EQ(names(tab), QStringList{"Sam"});

    AddDelegateSheet *sheet = tab.openAddSheet();
    sheet->enterManually();
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    sheet->nameField()->setText("   ");
    // setText() does not emit textEdited, which Qt keeps for typing by the user, so the test emits
    // it by hand to let the sheet react as it would to a keystroke.
    Q_EMIT sheet->nameField()->textEdited("   ");
    EXPECT_FALSE(sheet->addButton()->isEnabled()) << "a blank name";
    const auto type = [](QLineEdit *field, const QString &text) {
        field->setText(text);
        Q_EMIT field->textEdited(text);
    };
    type(sheet->nameField(), "Team Lead");
    type(sheet->emailField(), "lead@example.org");
    type(sheet->organizationField(), "Acme");
    bool added = false;
    // Connected before the click, so the signal cannot be missed however soon it comes.
    QObject::connect(sheet, &AddDelegateSheet::added, [&] { added = true; });
    sheet->addButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return added; }, 20000));
    EXPECT_EQ(names(tab), (QStringList{"Sam", "Team Lead"}));
    EXPECT_EQ(binding.value().delegates.last().personId, "team-lead");
    const QByteArray afterAdd = config();
    // The expected text is the fixture's with the new record put in front of inbox_sources:, which
    // is why the replacement ends with that key again. Fields the user left alone are still
    // written, as empty strings or empty lists.
    EXPECT_EQ(afterAdd, configWith("inbox_sources:", "    -   id: \"team-lead\"\n"
                                                     "        name: \"Team Lead\"\n"
                                                     "        email: \"lead@example.org\"\n"
                                                     "        phone: \"\"\n"
                                                     "        organization: \"Acme\"\n"
                                                     "        job_title: \"\"\n"
                                                     "        contact_id: \"\"\n"
                                                     "        email_addresses: []\n"
                                                     "        phone_numbers: []\n"
                                                     "        addresses: []\n"
                                                     "        social_profiles: []\n"
                                                     "        birthday: \"\"\n"
                                                     "        area_id: \"\"\n"
                                                     "        project_ids: []\n"
                                                     "        email_folder_ids: []\n"
                                                     "        imap_folder_ids: []\n"
                                                     "        notes: \"\"\n"
                                                     "inbox_sources:"))
        << afterAdd.toStdString();

    sheet = tab.openAddSheet();
    sheet->enterManually();
    // The name is enough to cause the clash: "Team Lead" gives the id team-lead again, whatever
    // the other fields hold.
    type(sheet->nameField(), "Team Lead");
    QString failure;
    QObject::connect(sheet, &AddDelegateSheet::addFailed, [&](const QString &message) { failure = message; });
    sheet->addButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failure.isEmpty(); }, 20000));
    EXPECT_TRUE(failure.contains("team-lead")) << failure.toStdString();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->errorLabel()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->nameField()->text(), "Team Lead");
    EXPECT_EQ(names(tab), (QStringList{"Sam", "Team Lead"}));
    // Compared with the text after the first add and not with the fixture's, so the refused
    // request must have left the file exactly as it was.
    EXPECT_EQ(config(), afterAdd);
}

// Editing changes the contact fields and the linked folders in place and
// keeps the person's area; the list shows the new name.
TEST_F(DelegatesTab, EditingWritesTheContactFieldsAndLinkedFolders)
{
    ConfigBinding binding;
    load(binding);
    DelegatesSettingsTab tab(binding, [] {});
    EditDelegateSheet *sheet = tab.openEditSheet(binding.value().delegates.first());
    // The links are read after the sheet opens, and the wait makes sure that the folder below is
    // added on top of that answer. Saving without it is tested separately, with halvornd stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->foldersLoaded(); }, 20000));
    sheet->nameField()->setText("Sam Jones");
    sheet->emailField()->setText("sam@example.org");
    sheet->linkFolder("imap.example.org:sam:INBOX");
    // Linked twice on purpose: the second call must change nothing, or the id would appear twice
    // in the sheet and in the file.
    sheet->linkFolder("imap.example.org:sam:INBOX");
    EXPECT_EQ(sheet->linkedFolderIds(), QStringList{"imap.example.org:sam:INBOX"});
    bool saved = false;
    QObject::connect(sheet, &EditDelegateSheet::saved, [&] { saved = true; });
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 20000));
    EXPECT_EQ(names(tab), QStringList{"Sam Jones"});
    // samBlock() comes from the fixture's text, so it holds the record as it was before the save.
    // Only the three edited values change in the copy; a difference in another line, such as
    // area_id, fails the comparison.
    QByteArray block = samBlock();
    QByteArray changed = block;
    changed.replace("name: \"Sam\"", "name: \"Sam Jones\"");
    changed.replace("email: \"\"", "email: \"sam@example.org\"");
    // An empty list is written inline as [], but a filled one is a block with its items on lines
    // of their own, so the replacement needs the line break and the indentation.
    changed.replace("imap_folder_ids: []", "imap_folder_ids:\n            - \"imap.example.org:sam:INBOX\"");
    EXPECT_EQ(config(), configWith(block, changed)) << config().toStdString();
}

// The sheet opened while halvornd did not answer, so it could not read the
// person's links: a folder linked then is still saved (applied to the links
// halvornd has at the save), and the contact fields the user left alone are
// not sent. While halvornd cannot be reached the save is refused with the
// reason instead of reporting success without the folder.
TEST_F(DelegatesTab, FoldersLinkedBeforeTheLinksWereReadAreSaved)
{
    ConfigBinding binding;
    load(binding);
    DelegatesSettingsTab tab(binding, [] {});
    const DelegateItem sam = binding.value().delegates.first();
    // Stopped after load(), which needs an answer, and before the sheet opens, so that it is the
    // sheet's own read that fails.
    halvornd->stop();
    EditDelegateSheet *sheet = tab.openEditSheet(sam);
    bool read = false;
    QObject::connect(sheet, &EditDelegateSheet::foldersRead, [&] { read = true; });
    // The signal marks the end of the attempt and not its success, so foldersLoaded() is asked
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read; }, 60000));
    ASSERT_FALSE(sheet->foldersLoaded());
    sheet->linkFolder("imap.example.org:sam:INBOX");

    QString failure;
    QObject::connect(sheet, &EditDelegateSheet::saveFailed, [&](const QString &message) { failure = message; });
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failure.isEmpty(); }, 60000));
    EXPECT_TRUE(failure.contains("folder")) << failure.toStdString();
    EXPECT_TRUE(sheet->isVisible());

    // Started again with the file's present text, which nobody could change while halvornd was
    // down, so the last comparison can still build on the fixture's record.
    startHalvornd(config());
    bool saved = false;
    QObject::connect(sheet, &EditDelegateSheet::saved, [&] { saved = true; });
    // The same sheet saves again with the link it has kept; nothing is entered a second time.
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 30000));
    QByteArray block = samBlock();
    QByteArray changed = block;
    changed.replace("imap_folder_ids: []", "imap_folder_ids:\n            - \"imap.example.org:sam:INBOX\"");
    EXPECT_EQ(config(), configWith(block, changed)) << config().toStdString();
}

// A contact field changed elsewhere since the sheet opened that the user
// changed too is named and nothing is written; Reload shows halvornd's values,
// a field changed elsewhere that the user left alone keeps them, and a second
// Save after the clash writes the user's value over theirs.
TEST_F(DelegatesTab, EditNamesAFieldChangedElsewhere)
{
    ConfigBinding binding;
    load(binding);
    DelegatesSettingsTab tab(binding, [] {});
    // Plays another client: the update goes straight to halvornd, past the tab and its binding,
    // while the sheet is open with older values.
    const auto outside = [](const QJsonObject &members) {
        QJsonObject params = members;
        params.insert("action", "update");
        params.insert("id", "sam");
        ASSERT_TRUE(HalvornConfig::query("delegates", params).has_value());
    };
    // Asks halvornd afresh at each call. A failed read or an empty list gives an empty record, so
    // a comparison fails instead of the test program crashing.
    const auto stored = [] {
        const auto data = HalvornConfig::get();
        return data ? ConfigData::fromJson(*data).delegates.value(0) : DelegateItem{};
    };
    EditDelegateSheet *sheet = tab.openEditSheet(binding.value().delegates.first());
    // Two fields change elsewhere, but the user then edits the name only. Name is therefore a
    // clash and must be told, while phone must not be.
    outside({{"name", "Samuel"}, {"phone", "555 0101"}});
    sheet->nameField()->setText("Sam Jones");
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->reloadButton()->isVisibleTo(sheet); }, 20000));
    const QString told = sheet->errorLabel()->text();
    EXPECT_TRUE(told.contains("Name")) << told.toStdString();
    EXPECT_FALSE(told.contains("Phone")) << told.toStdString();
    EXPECT_EQ(stored().name, "Samuel");

    sheet->reloadButton()->click();
    // Checked straight after the click without running the event loop, so Reload has to fill the
    // fields before the click returns.
    EXPECT_EQ(sheet->nameField()->text(), "Samuel");
    EXPECT_EQ(sheet->phoneField()->text(), "555 0101");
    // This time the outside change and the user's edit touch different fields, so the save goes
    // through. The sheet must not send its own outdated organization, or "Jones & Co" would be
    // lost.
    outside({{"organization", "Jones & Co"}});
    sheet->emailField()->setText("sam@example.org");
    bool saved = false;
    QObject::connect(sheet, &EditDelegateSheet::saved, [&] { saved = true; });
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 20000)) << sheet->errorLabel()->text().toStdString();
    DelegateItem now = stored();
    EXPECT_EQ(now.name, "Samuel");
    EXPECT_EQ(now.email, "sam@example.org");
    EXPECT_EQ(now.organization, "Jones & Co");

    // Opened on the record just read, so this sheet starts from the phone 555 0101 when 555 0199
    // is set elsewhere.
    sheet = tab.openEditSheet(now);
    outside({{"phone", "555 0199"}});
    sheet->phoneField()->setText("555 0123");
    // Still true from the first sheet; without the reset the last wait would end at once.
    saved = false;
    QObject::connect(sheet, &EditDelegateSheet::saved, [&] { saved = true; });
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->reloadButton()->isVisibleTo(sheet); }, 20000));
    EXPECT_TRUE(sheet->errorLabel()->text().contains("Phone")) << sheet->errorLabel()->text().toStdString();
    EXPECT_EQ(stored().phone, "555 0199");
    // A second click with the clash on show counts as consent to overwrite: 555 0123 replaces 555
    // 0199.
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 20000)) << sheet->errorLabel()->text().toStdString();
    EXPECT_EQ(stored().phone, "555 0123");
    EXPECT_EQ(stored().organization, "Jones & Co");
}

// A refused edit (a blank name is not offered; an unknown person is
// refused) keeps the sheet open with the reason and changes nothing.
TEST_F(DelegatesTab, ARefusedEditKeepsTheSheetOpen)
{
    ConfigBinding binding;
    load(binding);
    DelegatesSettingsTab tab(binding, [] {});
    // Built by hand with an id halvornd does not have, so the sheet opens as for a real person and
    // the save is what fails.
    DelegateItem ghost;
    ghost.personId = "ghost";
    ghost.name = "Ghost";
    EditDelegateSheet *sheet = tab.openEditSheet(ghost);
    sheet->nameField()->setText("  ");
    // Here setText() alone updates the button, without the textEdited signal that the add sheet's
    // test sends by hand.
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    sheet->nameField()->setText("Ghost Two");
    QString failure;
    QObject::connect(sheet, &EditDelegateSheet::saveFailed, [&](const QString &message) { failure = message; });
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failure.isEmpty(); }, 20000));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), "Ghost Two");
    EXPECT_EQ(config(), settingsTabsConfig());
}

// Removing asks first; declining sends nothing; confirming takes out the
// person's lines.
TEST_F(DelegatesTab, RemovingAsksFirst)
{
    ConfigBinding binding;
    load(binding);
    DelegatesSettingsTab tab(binding, [] {});
    tab.setConfirmationAnswer(false);
    tab.removeDelegate(binding.value().delegates.first()); // answered at once: nothing is sent
    EXPECT_EQ(names(tab), QStringList{"Sam"});

    tab.setConfirmationAnswer(true);
    // The optional keeps three states apart: empty until the signal comes, then true or false. A
    // failed removal thus ends the wait at once instead of running into the timeout.
    std::optional<bool> removed;
    QObject::connect(&tab, &DelegatesSettingsTab::delegateRemoved, [&](bool ok) { removed = ok; });
    tab.removeDelegate(binding.value().delegates.first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed.has_value(); }, 20000));
    EXPECT_TRUE(*removed);
    EXPECT_TRUE(names(tab).isEmpty());
    // Sam is the only delegate, so the key itself changes from a block to an inline empty list and
    // has to be part of the replaced text.
    EXPECT_EQ(config(), configWith("delegates:\n" + samBlock(), "delegates: []\n")) << config().toStdString();
}

// A contact picked from the address book is added under the contact's id
// with its contact id; cancelling the picker closes it and keeps the sheet.
TEST_F(DelegatesTab, APickedContactIsAddedWithItsContactId)
{
    ConfigBinding binding;
    load(binding);
    DelegatesSettingsTab tab(binding, [] {});
    AddDelegateSheet *sheet = tab.openAddSheet();
    sheet->showContactsPicker();
    // A QPointer becomes null by itself when its object is deleted, so the check after cancelling
    // can accept either a deleted picker or a hidden one.
    QPointer<ContactsPickerViewController> picker = sheet->contactsPicker();
    ASSERT_TRUE(picker);
    picker->cancelButton()->click();
    EXPECT_FALSE(sheet->contactsPicker());
    EXPECT_TRUE(!picker || !picker->isVisible());
    EXPECT_TRUE(sheet->isVisible());

    ContactData contact;
    contact.id = "c-ann";
    contact.givenName = "Ann";
    contact.familyName = "Lee";
    contact.emailAddresses = {"ann@example.org"};
    // The sheet is handed the contact directly, so the test needs no entry in an address book.
    sheet->chooseContact(contact);
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    bool added = false;
    QObject::connect(sheet, &AddDelegateSheet::added, [&] { added = true; });
    sheet->addButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return added; }, 20000));
    EXPECT_EQ(names(tab), (QStringList{"Sam", "Ann Lee"}));
    const QByteArray yaml = config();
    EXPECT_TRUE(yaml.contains("    -   id: \"c-ann\"\n        name: \"Ann Lee\"\n        email: \"ann@example.org\"\n"))
        << yaml.toStdString();
    EXPECT_TRUE(yaml.contains("        contact_id: \"c-ann\"\n"));
}
