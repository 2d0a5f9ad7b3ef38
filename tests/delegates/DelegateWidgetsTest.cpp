/*
 * Drives the delegate sheets and rows as a user would and checks what they hand to their
 * callbacks. A sheet never stores anything itself: it passes a delegate and a completion callback
 * to the function it was built with, and stays open until that callback reports success. The tests
 * keep the callback in a variable and call it later with a made-up outcome, which lets them look
 * at the sheet while a write is under way. The last test measures the contrast of the header
 * avatar in each theme.
 */
#include "base/L.h"
#include "data/HalvornWriteScope.h"
#include "delegates/DelegateCapacityIndicator.h"
#include "delegates/DelegateDetailSections.h"
#include "delegates/DelegateEditSheet.h"
#include "delegates/DelegateProjectRowInteractive.h"
#include "delegates/DelegateStatTile.h"
#include "delegates/DelegateTaskRowInline.h"
#include "delegates/NewDelegateSheet.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"
#include "kit/ThemeManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace delegate_widgets_test {

namespace {

HalvornOutcome succeeded()
{
    HalvornOutcome outcome;
    outcome.success = true;
    return outcome;
}

// success stays at its default of false and unanswered is left unset: a clear no with a reason,
// which the sheets show differently from a missing answer.
HalvornOutcome refused(const QString &reason)
{
    HalvornOutcome outcome;
    outcome.error = reason;
    return outcome;
}

IMAPLinkedFolder mailbox(const char *name, quint32 unread = 0)
{
    IMAPLinkedFolder f;
    f.account.server = "mx";
    f.account.username = "me@example.org";
    f.mailbox.name = QString::fromLatin1(name);
    f.mailbox.unreadCount = unread;
    return f;
}

} // namespace

// front_desk is passed in as taken, so the name "Front Desk" has to become front_desk_2.
TEST(NewDelegateSheetTest, CreatesAnUnusedIdAndClosesOnlyOnceStored)
{
    QList<Delegate> handed;
    // Holds the sheet's completion callback until the test decides how the write ends. It is
    // declared before the sheet, whose write function refers to it.
    NewDelegateSheet::WriteDone pending;
    NewDelegateSheet sheet({{"work", "Work", "💼", 10}}, {"front_desk"},
                           [&](const Delegate &d, NewDelegateSheet::WriteDone done) {
                               handed.append(d);
                               pending = done;
                           });
    sheet.show();
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    sheet.nameField()->setText("Front Desk");
    ASSERT_TRUE(sheet.createButton()->isEnabled());
    // Entry 0 means no area, so the first real area is at 1.
    sheet.areaPicker()->setCurrentIndex(1);
    sheet.createButton()->click();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].id, "front_desk_2");
    EXPECT_EQ(handed[0].name, "Front Desk");
    EXPECT_EQ(handed[0].areaId, QString("work"));
    EXPECT_TRUE(handed[0].projectIds.isEmpty() && !handed[0].notes);
    EXPECT_FALSE(sheet.createButton()->isEnabled());   // no second create while one is stored

    // Refused: the sheet stays with the input and says why.
    pending(refused("Delegate already exists: front_desk_2"));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.nameField()->text(), "Front Desk");
    EXPECT_TRUE(sheet.errorText().contains("Delegate already exists")) << sheet.errorText().toStdString();
    // The refusal gives the button back, so the user can correct the input and try again.
    EXPECT_TRUE(sheet.createButton()->isEnabled());

    // Stored: it closes.
    sheet.areaPicker()->setCurrentIndex(0);
    sheet.createButton()->click();
    ASSERT_EQ(handed.size(), 2);
    // Choosing no area leaves the value absent rather than empty.
    EXPECT_FALSE(handed[1].areaId);
    pending(succeeded());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(NewDelegateSheetTest, CancelAndCtrlEscapeCreateNothing)
{
    int calls = 0;
    NewDelegateSheet sheet({}, {}, [&](const Delegate &, NewDelegateSheet::WriteDone) { ++calls; });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.nameField()->setText(" ");
    EXPECT_TRUE(sheet.createButton()->isEnabled());   // one blank is a name
    // The blank is not trimmed: it turns into one underscore, as in the rule for new ids.
    EXPECT_EQ(sheet.newDelegate().id, "_");
    QTest::keyClick(&sheet, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(sheet.isVisible());
    // The button was enabled with a valid name, so leaving this way must not create the delegate.
    EXPECT_EQ(calls, 0);
}

TEST(DelegateEditSheetTest, SavesTheEditsKeepsWhatItCannotShowAndRefusesAnEmptyName)
{
    // Holds an area, a project, a mailbox and an old mail folder that the sheet has no entry for.
    // Each must come through a save unchanged, or opening and saving a delegate would lose data
    // the user never saw.
    const Delegate anna{"anna", "Anna", "ghost-area", {"p-hidden", "p1"}, {"legacy-folder"},
                        {"mx:me@example.org:INBOX", "mx:me@example.org:Unknown"}, std::nullopt};
    const QList<ProjectEntry> projects{{"p1", "Site", "work", "", 1}, {"p2", "Garage", "", "", 1}};
    const QList<IMAPLinkedFolder> folders{mailbox("INBOX", 2), mailbox("Team")};
    QList<Delegate> saved;
    DelegateEditSheet::WriteDone pending;
    DelegateEditSheet sheet(anna, {{"work", "Work", "💼", 10}}, projects, folders,
                            [&](const Delegate &d, DelegateEditSheet::WriteDone done) {
                                saved.append(d);
                                pending = done;
                            });
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "Edit Anna");
    // p2 has no area and so gets the heading "No Area" after Work.
    EXPECT_EQ(sheet.groupHeadings(), (QStringList{"Work", "No Area"}));
    EXPECT_TRUE(sheet.projectSwitch("p1")->isChecked());
    // Two mailboxes are linked, but only the one found among the folders is listed.
    EXPECT_EQ(sheet.listedFolderIds(), QStringList{"mx:me@example.org:INBOX"});

    // Untouched, the save carries everything back, the hidden ids too.
    Delegate same = sheet.editedDelegate();
    // The picker has no entry for this area, yet the value is kept until the user makes a choice
    // there.
    EXPECT_EQ(same.areaId, QString("ghost-area"));
    EXPECT_EQ(same.projectIds, (QStringList{"p-hidden", "p1"}));
    EXPECT_EQ(same.imapFolderIds, (QStringList{"mx:me@example.org:INBOX", "mx:me@example.org:Unknown"}));
    EXPECT_FALSE(same.notes);

    // Blanks alone are refused here, unlike in the sheet for new delegates, and nothing reaches
    // the write function.
    sheet.nameField()->setText("   ");
    sheet.saveButton()->click();
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(sheet.errorText().isEmpty());

    sheet.nameField()->setText("Anna B");
    sheet.areaPicker()->setCurrentIndex(0);   // None
    sheet.projectSwitch("p1")->setChecked(false);
    sheet.projectSwitch("p2")->setChecked(true);
    sheet.addFolder(mailbox("INBOX"));        // already linked: nothing changes
    sheet.addFolder(mailbox("Team"));
    EXPECT_EQ(sheet.listedFolderIds(), (QStringList{"mx:me@example.org:INBOX", "mx:me@example.org:Team"}));
    sheet.removeFolder("mx:me@example.org:INBOX");
    sheet.notesField()->setPlainText("  ");
    sheet.saveButton()->click();
    // The save reads the delegate again first (no halvornd here: it goes as edited).
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 1; }, 20000));
    const Delegate &edited = saved[0];
    EXPECT_EQ(edited.id, "anna");
    EXPECT_EQ(edited.name, "Anna B");
    EXPECT_FALSE(edited.areaId);
    // The hidden project keeps its place, p1 is gone, and p2 is added at the end.
    EXPECT_EQ(edited.projectIds, (QStringList{"p-hidden", "p2"}));
    EXPECT_EQ(edited.emailFolderIds, QStringList{"legacy-folder"});
    // Removing INBOX leaves the unlisted mailbox where it was, and Team follows it.
    EXPECT_EQ(edited.imapFolderIds, (QStringList{"mx:me@example.org:Unknown", "mx:me@example.org:Team"}));
    // Notes are saved as typed, blanks included. Above, untouched notes that were absent stayed
    // absent.
    EXPECT_EQ(edited.notes, QString("  "));

    pending(refused("Delegate not found: anna"));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.nameField()->text(), "Anna B");
    EXPECT_TRUE(sheet.errorText().contains("Delegate not found")) << sheet.errorText().toStdString();
    sheet.saveButton()->click();
    // Each save goes through the fresh read again, so the second one has to be waited for as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 2; }, 20000));
    pending(succeeded());
    EXPECT_FALSE(sheet.isVisible());
}

// With no projects to offer there are no headings, but the assigned p9 must still be part of what
// a save would write. The changed name shows that Cancel drops real edits.
TEST(DelegateEditSheetTest, CancelSavesNothingAndNoProjectsSaysSo)
{
    int calls = 0;
    DelegateEditSheet sheet({"a", "A", std::nullopt, {"p9"}, {}, {}, std::nullopt}, {}, {}, {},
                            [&](const Delegate &, DelegateEditSheet::WriteDone) { ++calls; });
    sheet.show();
    EXPECT_TRUE(sheet.groupHeadings().isEmpty());
    EXPECT_EQ(sheet.editedDelegate().projectIds, QStringList{"p9"});
    sheet.nameField()->setText("B");
    sheet.cancelButton()->click();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(DelegateRowsTest, TaskRowOffersItsActions)
{
    GTDTaskModel done;
    done.id = "t1";
    done.title = "Finished";
    done.state = "DONE";
    GTDTaskModel cancelled = done;
    cancelled.state = "CANCELLED";

    QStringList calls;
    DelegateTaskRowInline doneRow(done, [&] { calls << "done"; }, [&] { calls << "edit"; },
                                  [&] { calls << "reschedule"; });
    // A finished task has nothing left to complete, so there is no button. A cancelled one can
    // still be marked done.
    EXPECT_EQ(doneRow.doneButton(), nullptr);
    EXPECT_EQ(doneRow.stateIcon(), "checkmark.circle.fill");
    DelegateTaskRowInline cancelledRow(cancelled, [&] { calls << "done"; }, [&] { calls << "edit"; },
                                       [&] { calls << "reschedule"; });
    ASSERT_NE(cancelledRow.doneButton(), nullptr);
    cancelledRow.resize(400, 40);
    cancelledRow.show();
    QTest::mouseClick(&cancelledRow, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_TRUE(calls.isEmpty());   // a single click does nothing
    cancelledRow.doneButton()->click();
    QTest::mouseDClick(&cancelledRow, Qt::LeftButton, {}, QPoint(100, 20));
    for (QAction *action : cancelledRow.menuButton()->menu()->actions())
        action->trigger();
    // "edit" appears twice because the double click and the menu both lead to it; "done" comes
    // from the button and "reschedule" from the menu.
    EXPECT_EQ(calls, (QStringList{"done", "edit", "edit", "reschedule"}));
}

// The row holds no expansion state of its own: it is built expanded or collapsed and only reports
// that a toggle was asked for.
TEST(DelegateRowsTest, ProjectRowReportsClicksAndMenuEntriesWithoutExpandingItself)
{
    GTDTaskModel a;
    a.id = "a";
    a.title = "First";
    a.state = "NEXT";
    QStringList calls;
    // Builds a row whose callbacks write into calls: project actions as their number, task actions
    // as the task's id and number. The expected texts below therefore depend on the order of the
    // enum values; "a0" is task a with the action numbered 0.
    auto make = [&](bool expanded, const QList<GTDTaskModel> &tasks) {
        return std::make_unique<DelegateProjectRowInteractive>(
            ProjectEntry{"p1", "Site", "", "", 1}, expanded, tasks, [&] { calls << "toggle"; },
            [&](ProjectAction action) { calls << QString::number(int(action)); },
            [&](const GTDTaskModel &t, TaskAction action) { calls << t.id + QString::number(int(action)); }, true);
    };
    auto collapsed = make(false, {a, a});
    // A collapsed row still counts its tasks, although it builds no rows for them.
    EXPECT_EQ(collapsed->countText(), "2 tasks");
    EXPECT_TRUE(collapsed->taskRows().isEmpty());
    auto emptyExpanded = make(true, {});
    EXPECT_EQ(emptyExpanded->countText(), "0 tasks");
    EXPECT_TRUE(emptyExpanded->taskRows().isEmpty());

    auto expanded = make(true, {a});
    expanded->resize(500, 200);
    expanded->show();
    ASSERT_EQ(expanded->taskRows().size(), 1);
    // The button belongs to the inner task row; the project row passes the click on together with
    // the task.
    expanded->taskRows()[0]->doneButton()->click();
    // The caller owns this menu here and deletes it at the end of the test.
    QMenu *menu = expanded->buildMenu();
    QStringList entries;
    for (QAction *action : menu->actions()) {
        // Separators are actions too, and would otherwise add empty texts to the entries.
        if (!action->isSeparator()) {
            entries << action->text();
            action->trigger();
        }
    }
    EXPECT_EQ(entries, (QStringList{"Open in Editor", "View All Tasks", "Remove from Delegate"}));
    QTest::mouseClick(expanded->header(), Qt::LeftButton, {}, QPoint(30, 10));
    // In the order of the steps: the task's done button, the three menu entries as 0, 1 and 2,
    // then the click on the header.
    EXPECT_EQ(calls, (QStringList{"a0", "0", "1", "2", "toggle"}));
    delete menu;
}

TEST(DelegateRowsTest, CapacityIndicatorAndStatTileTexts)
{
    DelegateCapacityIndicator idle(0, 0);
    EXPECT_EQ(idle.capacityLevel(), "Low");
    EXPECT_EQ(idle.totalText(), "Total items: 0");
    EXPECT_EQ(idle.countsText(), "Projects: 0 • Unread: 0");
    // 5 projects and 6 unread make 11, the lowest total of the high level; 11 / 25 gives the fill
    // of 0.44.
    DelegateCapacityIndicator busy(5, 6);
    EXPECT_EQ(busy.capacityLevel(), "High");
    EXPECT_EQ(busy.countsText(), "Projects: 5 • Unread: 6");
    EXPECT_DOUBLE_EQ(busy.fillFraction(), 0.44);

    DelegateStatTile tile("Unread", 1234, "envelope.fill", Qt::red);
    EXPECT_EQ(tile.valueText(), "1234");
    // The dash replaces a value that was already set, so an old number is not shown as current.
    tile.setUnknown(true);
    EXPECT_EQ(tile.valueText(), "–");
}

// The delegate sheets send within their own write action: an add or a save
// that went unanswered says it may still be made, and pressed again it goes
// out with the same action key (so the same request id); after a success
// the next write is a new action.
TEST(DelegateSheetsTest, AnUnansweredWriteMayStillBeMadeAndIsRetriedAsTheSameAction)
{
    // Neither a success nor an error text: the write was sent, but its result is not known.
    HalvornOutcome unanswered;
    unanswered.unanswered = true;

    QStringList keys;
    NewDelegateSheet::WriteDone pending;
    NewDelegateSheet sheet({}, {}, [&](const Delegate &, NewDelegateSheet::WriteDone done) {
        // The key is read inside the write function because it belongs to the write being sent at
        // that moment.
        keys.append(HalvornWriteScope::currentKey());
        pending = done;
    });
    sheet.show();
    sheet.nameField()->setText("Front Desk");
    sheet.createButton()->click();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_FALSE(keys[0].isEmpty());
    pending(unanswered);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.errorText(), L::text(QStringLiteral("delegates.createUnanswered")));
    sheet.createButton()->click();
    ASSERT_EQ(keys.size(), 2);
    // The same key marks the second press as a repeat, not as another delegate to create.
    EXPECT_EQ(keys[1], keys[0]);
    pending(succeeded());
    EXPECT_FALSE(sheet.isVisible());

    QStringList editKeys;
    DelegateEditSheet::WriteDone editPending;
    DelegateEditSheet edit({"anna", "Anna", std::nullopt, {}, {}, {}, std::nullopt}, {}, {}, {},
                           [&](const Delegate &, DelegateEditSheet::WriteDone done) {
                               editKeys.append(HalvornWriteScope::currentKey());
                               editPending = done;
                           });
    edit.show();
    edit.nameField()->setText("Anna B");
    edit.saveButton()->click();
    // The edit sheet reads the delegate before it writes, so its write function runs some time
    // after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editKeys.size() == 1; }, 20000));
    EXPECT_FALSE(editKeys[0].isEmpty());
    // Another sheet is another action and must not share the first one's key.
    EXPECT_NE(editKeys[0], keys[0]);
    editPending(unanswered);
    EXPECT_EQ(edit.errorText(), L::text(QStringLiteral("delegates.saveUnanswered")));
    edit.saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editKeys.size() == 2; }, 20000));
    // Going unanswered did not end the action, so the second save carries the same key.
    EXPECT_EQ(editKeys[1], editKeys[0]);
    // A refusal with a reason keeps halvornd's reason.
    editPending(refused("Delegate not found: anna"));
    EXPECT_TRUE(edit.errorText().contains("Delegate not found")) << edit.errorText().toStdString();
}

} // namespace delegate_widgets_test

// The delegate header's initials stay blue on their blue gradient and read
// as large text (3:1) on every shade of it under them, in every theme: the
// ink is measured on the drawn avatar against the gradient drawn without
// letters.
TEST(DelegateHeaderTest, TheAvatarsInitialsReadOnTheirGradientInEveryTheme)
{
    ThemeManager manager;
    // With fewer themes the loop would prove little, or nothing at all.
    ASSERT_GE(manager.availableThemes().size(), 2);
    for (const Theme *theme : manager.availableThemes()) {
        SCOPED_TRACE(theme->name().toStdString());
        // Blue at 5 percent over the theme's background is the surface the avatar is drawn for;
        // both pictures and the measurements below use this same colour.
        QColor surface = NamedColor::blue();
        surface.setAlphaF(0.05f);
        surface = Contrast::over(surface, theme->background());
        const QImage letters = DelegateDetailSections::avatarPixmap(QStringLiteral("MW"), 1.0, surface).toImage();
        // The same avatar without text. Pixels that differ between the two pictures belong to the
        // letters, which only works while both have the same size.
        const QImage fill = DelegateDetailSections::avatarPixmap(QString(), 1.0, surface).toImage();
        ASSERT_EQ(letters.size(), fill.size());
        // The pictures can have transparent pixels, so a pixel is laid over the surface before its
        // colour is counted or compared.
        const auto onSurface = [&](const QImage &image, int x, int y) {
            return Contrast::over(image.pixelColor(x, y), surface);
        };
        // The ink: the colour the letters' pixels show most.
        QHash<QRgb, int> counts;
        QRect box;
        for (int y = 0; y < fill.height(); ++y)
            for (int x = 0; x < fill.width(); ++x)
                if (letters.pixel(x, y) != fill.pixel(x, y)) {
                    ++counts[onSurface(letters, x, y).rgb()];
                    // The box grows to enclose the letters, and limits the contrast check to the
                    // part of the gradient around them.
                    box |= QRect(x, y, 1, 1);
                }
        ASSERT_FALSE(counts.isEmpty());
        // Any entry will do as a start, and the assertion above makes sure there is one.
        QRgb ink = counts.constBegin().key();
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            if (it.value() > counts.value(ink))
                ink = it.key();
        const QColor inkColour = QColor::fromRgb(ink);
        // Blue must be the strongest channel, so ink turned black or white for contrast does not
        // pass.
        EXPECT_GT(inkColour.blue(), std::max(inkColour.red(), inkColour.green())) << inkColour.name().toStdString();
        // 21:1 is the highest contrast two colours can have, so the first pixel measured can only
        // lower it.
        double least = 21;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                least = std::min(least, Contrast::ratio(inkColour, onSurface(fill, x, y)));
        // Allows for rounding to whole colour steps: with a limit of 3, a measured 2.996 still
        // passes and 2.99 does not.
        EXPECT_GE(least + 0.005, Contrast::largeText) << inkColour.name().toStdString() << " reads " << least << ":1";
    }
}
