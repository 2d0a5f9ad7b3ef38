/*
 * Checks the grouping of e-mail sources on a plain list, then drives a shown tab over a store
 * whose JSON file was written into a temporary home beforehand. In the second test a click goes
 * from a row to the store and on to disk, and a second store built at the end reads back what was
 * kept. A toggle or an opened section can replace the rows, so the event loop is run before rows
 * are looked up again.
 */
#include "data/inboxsources/InboxSourcesStore.h"
#include "settings/InboxSourceRow.h"
#include "settings/InboxSourcesSettingsTab.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

InboxSource inboxTabSource(const QString &id, InboxSource::SourceType type, const QString &name,
                           const QString &subtitle, bool enabled)
{
    InboxSource source;
    source.id = id;
    source.type = type;
    source.name = name;
    source.subtitle = subtitle;
    source.enabled = enabled;
    source.icon = QStringLiteral("tray");
    source.colorHex = QStringLiteral("#7aa2f7");
    return source;
}

// Lets a rebuild finish: the replaced rows go and the new ones show.
void settle()
{
    // A row deleted with deleteLater() stays a child of the tab until this event is delivered, and
    // processEvents() outside a running event loop does not deliver it. Without this line
    // findChildren() could still return rows that were replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

TEST(InboxSourcesTab, EmailSourcesGroupByAccountInCodePointOrder)
{
    using T = InboxSource::SourceType;
    // Sources 1 and 3 share the account "work" and form one group in list order; source 4 is no
    // e-mail source and is left out. "W" (87) comes before "Z" (90) and "w" (119), so the groups
    // are Work, Zed, work.
    const QList<InboxSource> sources{
        inboxTabSource("1", T::email, "INBOX", "work", true), inboxTabSource("2", T::email, "INBOX", "Work", false),
        inboxTabSource("3", T::email, "Archive", "work", false), inboxTabSource("4", T::gtdInbox, "Inbox", "", true),
        inboxTabSource("5", T::email, "INBOX", "Zed", false)};
    const auto groups = InboxSourcesSettingsTab::emailGroups(sources);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).first, "Work");
    EXPECT_EQ(groups.at(1).first, "Zed");
    EXPECT_EQ(groups.at(2).first, "work");
    ASSERT_EQ(groups.at(2).second.size(), 2);
    EXPECT_EQ(groups.at(2).second.at(0).id, "1");
    EXPECT_EQ(groups.at(2).second.at(1).id, "3");
}

// The sections list their sources (Slack and Teams nowhere), open as GTD and
// Reminders; a click on a row or on its box toggles the source once, and the
// store keeps it.
TEST(InboxSourcesTab, SectionsRowsAndToggling)
{
    TempHome home;
    using T = InboxSource::SourceType;
    const QList<InboxSource> stored{inboxTabSource("gtd", T::gtdInbox, "Inbox.org", "GTD inbox", true),
                                    inboxTabSource("rem", T::reminders, "Groceries", "Reminders", false),
                                    inboxTabSource("mail", T::email, "INBOX", "ann@example.org", false),
                                    inboxTabSource("slack", T::slack, "Slack", "", true)};
    ASSERT_TRUE(home.writeFile(".config/halvorn/inbox-sources.json", InboxSource::encodeList(stored)));
    InboxSourcesStore store;
    InboxSourcesSettingsTab tab(nullptr, &store);
    tab.resize(600, 500);
    tab.show();
    EXPECT_TRUE(tab.isExpanded(InboxSourcesSettingsTab::Section::Gtd));
    EXPECT_TRUE(tab.isExpanded(InboxSourcesSettingsTab::Section::Reminders));
    EXPECT_FALSE(tab.isExpanded(InboxSourcesSettingsTab::Section::Email));
    EXPECT_FALSE(tab.isExpanded(InboxSourcesSettingsTab::Section::ComingSoon));
    const auto rows = [&] {
        QStringList names;
        for (const InboxSourceRow *row : tab.findChildren<InboxSourceRow *>())
            names << row->source().name;
        return names;
    };
    settle(); // the rows a rebuild replaced
    EXPECT_EQ(rows(), (QStringList{"Inbox.org", "Groceries"}));
    tab.setExpanded(InboxSourcesSettingsTab::Section::Email, true);
    tab.setExpanded(InboxSourcesSettingsTab::Section::ComingSoon, true);
    settle();
    EXPECT_EQ(rows(), (QStringList{"Inbox.org", "Groceries", "INBOX"}));
    EXPECT_TRUE(tab.findChild<QLabel *>("sectionCount"));

    const auto row = [&](const QString &name) -> InboxSourceRow * {
        for (InboxSourceRow *r : tab.findChildren<InboxSourceRow *>())
            if (r->source().name == name)
                return r;
        return nullptr;
    };
    const auto enabled = [&](const QString &id) {
        for (const InboxSource &s : store.sources())
            if (s.id == id)
                return s.enabled;
        return false;
    };
    QTest::mouseClick(row("Groceries"), Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_TRUE(enabled("rem"));
    // The row is looked up again by name after each toggle, since a pointer taken earlier may
    // belong to a row that is gone.
    settle();
    row("Groceries")->checkBox()->click();
    EXPECT_FALSE(enabled("rem"));
    settle();
    EXPECT_FALSE(row("Groceries")->checkBox()->isChecked());
    // The save has to be on disk before the second store reads the file. "rem" went from false to
    // true and back, and it stands at index 1 of the stored list.
    store.waitForSaves();
    InboxSourcesStore reread;
    EXPECT_FALSE(reread.sources().at(1).enabled);
}
