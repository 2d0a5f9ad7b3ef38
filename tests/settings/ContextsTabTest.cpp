#include "SettingsTabsFixture.h"

#include "base/L.h"
#include "data/ClientTimeLimitScope.h"
#include "data/HalvornClient.h"
#include "settings/AddContextSheet.h"
#include "settings/ConfigBinding.h"
#include "settings/ContextsSettingsTab.h"
#include "settings/HalvornConfig.h"
#include "support/ProcessStop.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <csignal>
#include <iostream>

namespace {

class ContextsTab : public SettingsTabsEndToEnd
{
protected:
    void load(ConfigBinding &binding)
    {
        const auto data = HalvornConfig::get();
        ASSERT_TRUE(data);
        binding.replace(ConfigData::fromJson(*data));
    }
    // Adds a context while halvornd is stopped, with the client time limit
    // `limit`; resumes it once the add has given up and `stallFor` has
    // passed; adds again as the sheet says.
    void addRetriedAfterStall(std::chrono::milliseconds limit, std::chrono::milliseconds stallFor)
    {
        ConfigBinding binding;
        load(binding);
        ContextsSettingsTab tab(binding, [] {});
        QList<bool> added;
        QObject::connect(&tab, &ContextsSettingsTab::contextAdded, [&](bool ok) { added.append(ok); });
        AddContextSheet *sheet = tab.openAddSheet();
        sheet->tagField()->setText("errands");
        sheet->nameField()->setText("Errands");
        sheet->iconField()->setText("e");

        const ClientTimeLimitScope clientLimit{ClientTimeLimitScope::Client::Halvorn, limit};
        const pid_t pid = pid_t(halvornd->process().pid());
        ASSERT_TRUE(ProcessStop::stop(pid));
        QElapsedTimer stalled;
        stalled.start();
        sheet->addButton()->click();
        const bool gaveUp = QTest::qWaitFor([&] { return added.size() == 1; }, int(limit.count()) + 30000);
        const bool stallEnded = QTest::qWaitFor([&] { return stalled.elapsed() >= stallFor.count(); }, int(stallFor.count()) + 1000);
        ::kill(pid, SIGCONT);
        clientLimit.restore();
        ASSERT_TRUE(gaveUp);
        EXPECT_TRUE(stallEnded);
        EXPECT_FALSE(added.first());
        EXPECT_EQ(sheet->errorLabel()->text(), L::Settings::saveUnanswered());
        // The sheet's window grows to the message's lines: they and every
        // field above them are whole, none squeezed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return whole(sheet); }, 5000))
            << "a message of " << sheet->errorLabel()->heightForWidth(sheet->errorLabel()->width()) << " px in "
            << sheet->errorLabel()->height() << " px; the tag field " << sheet->tagField()->height() << " of "
            << sheet->tagField()->sizeHint().height() << " px";

        sheet->addButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return added.size() == 2; }, 60000));
        EXPECT_TRUE(added.last()) << sheet->errorLabel()->text().toStdString();
        EXPECT_EQ(config().count("tag: \"@errands\""), 1) << config().toStdString();
        EXPECT_EQ(tags(tab), (QStringList{"@computer", "@phone", "@errands"}));
        std::cout << "context added during a " << stalled.elapsed() / 1000 << " s stall: " << config().count("tag: \"@errands\"")
                  << " entry in config.yaml" << std::endl;
    }
    // Whether the sheet's error line and each of its fields have the height
    // they ask for.
    static bool whole(const AddContextSheet *sheet)
    {
        const QLabel *error = sheet->errorLabel();
        if (!error->isVisible() || error->height() < error->heightForWidth(error->width()))
            return false;
        const QList<QLineEdit *> fields = sheet->findChildren<QLineEdit *>();
        return !fields.isEmpty() && std::all_of(fields.begin(), fields.end(), [](const QLineEdit *field) {
            return !field->isVisible() || field->height() >= field->sizeHint().height();
        });
    }
    static QStringList tags(const ContextsSettingsTab &tab)
    {
        QStringList shown;
        for (int i = 0; i < tab.list()->count(); ++i)
            shown << tab.list()->item(i)->text();
        return shown;
    }
};

} // namespace

TEST(ContextTags, AnAtSignIsPutInFrontOnlyWhenMissing)
{
    EXPECT_EQ(ContextsSettingsTab::formTag("computer"), "@computer");
    EXPECT_EQ(ContextsSettingsTab::formTag("@computer"), "@computer");
    EXPECT_EQ(ContextsSettingsTab::formTag("  calls"), "@  calls");
}

// Adding from the sheet appends the context to config.yaml and to the list;
// adding it again is refused, keeps the sheet open with halvornd's reason and
// changes nothing; removing from a row takes out exactly its lines.
TEST_F(ContextsTab, AddingAndRemovingChangeExactlyTheirLines)
{
    ConfigBinding binding;
    load(binding);
    ContextsSettingsTab tab(binding, [] {});
    ASSERT_EQ(tags(tab), (QStringList{"@computer", "@phone"}));

    AddContextSheet *sheet = tab.openAddSheet();
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    sheet->tagField()->setText("errands");
    EXPECT_FALSE(sheet->addButton()->isEnabled()) << "the name is still empty";
    sheet->nameField()->setText("Errands");
    sheet->iconField()->setText("e");
    QList<bool> added;
    QObject::connect(&tab, &ContextsSettingsTab::contextAdded, [&](bool ok) { added.append(ok); });
    sheet->addButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.size() == 1; }, 20000));
    EXPECT_TRUE(added.first());
    EXPECT_EQ(tags(tab), (QStringList{"@computer", "@phone", "@errands"}));
    EXPECT_EQ(config(), configWith("areas:\n", "    -   tag: \"@errands\"\n"
                                               "        name: \"Errands\"\n"
                                               "        icon: \"e\"\n"
                                               "areas:\n"))
        << config().toStdString();
    const QByteArray afterAdd = config();

    // A fresh sheet after a successful add starts empty.
    sheet = tab.openAddSheet();
    EXPECT_EQ(sheet->tagField()->text(), "");
    EXPECT_EQ(sheet->iconField()->text(), ContextsSettingsTab::defaultIcon());
    sheet->tagField()->setText("@errands");
    sheet->nameField()->setText("Again");
    sheet->addButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.size() == 2; }, 20000));
    EXPECT_FALSE(added.last());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->errorLabel()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->errorLabel()->text().contains("already exists")) << sheet->errorLabel()->text().toStdString();
    EXPECT_EQ(sheet->nameField()->text(), "Again");
    EXPECT_EQ(config(), afterAdd);
    // Cancelling keeps what was typed for the next opening.
    sheet->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.addSheet(); }, 20000));
    sheet = tab.openAddSheet();
    EXPECT_EQ(sheet->tagField()->text(), "@errands");
    EXPECT_EQ(sheet->nameField()->text(), "Again");
    sheet->reject();

    QList<bool> removed;
    QObject::connect(&tab, &ContextsSettingsTab::contextRemoved, [&](bool ok) { removed.append(ok); });
    tab.removeContext(binding.value().contexts.at(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed.size() == 1; }, 20000));
    EXPECT_TRUE(removed.first());
    EXPECT_EQ(tags(tab), (QStringList{"@phone", "@errands"}));
    QByteArray expected = afterAdd;
    expected.replace("    -   tag: \"@computer\"\n        name: \"Computer\"\n        icon: \"c\"\n", "");
    EXPECT_EQ(config(), expected) << config().toStdString();
}

// A removal halvornd refuses (a context it does not hold) keeps the row and
// says why; config.yaml is untouched.
TEST_F(ContextsTab, ARefusedRemovalKeepsTheRow)
{
    ConfigBinding binding;
    load(binding);
    binding.edit([](ConfigData &c) { c.contexts.append(ContextItem("@gone", "Gone", "g")); });
    ContextsSettingsTab tab(binding, [] {});
    bool done = false;
    bool ok = true;
    QObject::connect(&tab, &ContextsSettingsTab::contextRemoved, [&](bool removed) {
        done = true;
        ok = removed;
    });
    tab.removeContext(binding.value().contexts.last());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_FALSE(ok);
    EXPECT_EQ(tags(tab), (QStringList{"@computer", "@phone", "@gone"}));
    EXPECT_TRUE(tab.errorLabel()->isVisibleTo(&tab));
    EXPECT_TRUE(tab.errorLabel()->text().contains("not found")) << tab.errorLabel()->text().toStdString();
    EXPECT_EQ(config(), settingsTabsConfig());
}

// halvornd stopped (SIGSTOP) when a context is added: the sheet says the
// change may still be saved, not that it was not; added again once halvornd
// is resumed (SIGCONT), the context is in config.yaml exactly once and the
// second add succeeds.
TEST_F(ContextsTab, AnAddRetriedAfterAStallIsMadeOnce)
{
    addRetriedAfterStall(std::chrono::milliseconds(1500), std::chrono::milliseconds(0));
}

// The same with the client's own time limit and a 40-second stall (minutes;
// left out of ordinary runs).
TEST_F(ContextsTab, DISABLED_AnAddDuringAFortySecondStallIsMadeOnce)
{
    addRetriedAfterStall(HalvornClient::timeout(), std::chrono::seconds(40));
}
