/*
 * Works the sheet through its own fields, buttons and keys, then checks what it shows and what its
 * two signals report. The first test follows the who field: quick picks while it is empty,
 * suggestions while its text matches a name, and an Assign button that needs more than blanks. The
 * second gives each way of leaving a sheet of its own, so signals caught from one way cannot be
 * counted against another.
 */
#include "kit/WaitingDelegateSheet.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QList<DelegateInfo> people(const QStringList &names)
{
    QList<DelegateInfo> out;
    for (const QString &name : names)
        out.append(DelegateInfo{name, name, std::nullopt});
    return out;
}

QStringList suggestionTexts(const WaitingDelegateSheet &sheet)
{
    QStringList out;
    for (int i = 0; i < sheet.suggestionList()->count(); ++i)
        out.append(sheet.suggestionList()->item(i)->text());
    return out;
}

} // namespace

TEST(WaitingDelegateSheetTest, QuickPicksAndSuggestionsFollowTheWhoField)
{
    WaitingDelegateSheet sheet(QStringLiteral("t1"), QStringLiteral("Gather receipts"));
    EXPECT_FALSE(sheet.quickPicksShown());
    EXPECT_FALSE(sheet.assignButton()->isEnabled());
    // Eight names go in and six buttons come out, so the row of quick picks stops at six.
    sheet.setDelegates(people({"Anna", "Bent", "Carla", "Dan", "Eva", "Frank", "Gitte", "Hanne"}));
    EXPECT_TRUE(sheet.quickPicksShown());
    EXPECT_EQ(sheet.quickPickRow()->findChildren<QPushButton *>().size(), 6);

    // Typing shows the first five names that contain the text, any case.
    sheet.whoField()->setText(QStringLiteral("AN"));
    EXPECT_FALSE(sheet.quickPicksShown());
    ASSERT_TRUE(sheet.suggestionsShown());
    // The text may sit anywhere in a name: "an" starts Anna and lies inside Dan, Frank and Hanne.
    // The list keeps the order given to setDelegates.
    EXPECT_EQ(suggestionTexts(sheet), (QStringList{"Anna", "Dan", "Frank", "Hanne"}));
    // Six names hold an "a"; the list shows the first five.
    sheet.whoField()->setText(QStringLiteral("a"));
    EXPECT_EQ(suggestionTexts(sheet), (QStringList{"Anna", "Carla", "Dan", "Eva", "Frank"}));
    sheet.whoField()->setText(QStringLiteral("zz"));
    EXPECT_FALSE(sheet.suggestionsShown());
    sheet.whoField()->clear();
    EXPECT_FALSE(sheet.suggestionsShown());
    EXPECT_TRUE(sheet.quickPicksShown());

    // Choosing a suggestion closes the list until the text changes again.
    sheet.whoField()->setText(QStringLiteral("ann"));
    // "ann" leaves Anna and Hanne, so index 1, counted within the filtered list, is Hanne.
    sheet.chooseSuggestion(1);
    EXPECT_EQ(sheet.whoField()->text(), QStringLiteral("Hanne"));
    EXPECT_FALSE(sheet.suggestionsShown());

    // Blanks alone keep Assign off.
    sheet.whoField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet.assignButton()->isEnabled());
}

TEST(WaitingDelegateSheetTest, AssignTrimsAndSkipOrEscapeReportTheSkip)
{
    {
        WaitingDelegateSheet sheet(QStringLiteral("t1"), QStringLiteral("Task"));
        QSignalSpy assigned(&sheet, &WaitingDelegateSheet::assigned);
        QSignalSpy skipped(&sheet, &WaitingDelegateSheet::skipped);
        sheet.whoField()->setText(QStringLiteral(" \tAnna "));
        sheet.whatField()->setText(QStringLiteral("   "));
        sheet.assignButton()->click();
        ASSERT_EQ(assigned.size(), 1);
        EXPECT_EQ(assigned.at(0).at(0).value<std::optional<QString>>(), QStringLiteral("Anna"));
        // A what field holding only blanks is reported as no value, not as an empty text.
        EXPECT_FALSE(assigned.at(0).at(1).value<std::optional<QString>>().has_value());
        EXPECT_EQ(skipped.size(), 0);
    }
    {
        WaitingDelegateSheet sheet(QStringLiteral("t1"), QStringLiteral("Task"));
        QSignalSpy skipped(&sheet, &WaitingDelegateSheet::skipped);
        // The sheet has to be visible first, or the check that Escape hides it would prove
        // nothing.
        sheet.show();
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_EQ(skipped.size(), 1);
        EXPECT_FALSE(sheet.isVisible());
    }
    {
        // Closing the window answers neither way.
        WaitingDelegateSheet sheet(QStringLiteral("t1"), QStringLiteral("Task"));
        QSignalSpy assigned(&sheet, &WaitingDelegateSheet::assigned);
        QSignalSpy skipped(&sheet, &WaitingDelegateSheet::skipped);
        sheet.show();
        sheet.close();
        EXPECT_EQ(assigned.size() + skipped.size(), 0);
    }
}
