/*
 * Drives the main window through its pages while a real halvornd serves a small tree of org files,
 * and checks that a change sent to the daemon turns up on the open page. A table pairs each page
 * with a request and a predicate over the page's texts. One loop selects the page, confirms the
 * predicate is still false, sends the request and waits for it to turn true. The predicates read
 * texts out of labels, buttons, item models and combo boxes, so they need no knowledge of a page's
 * own classes. The window, daemon and tree are shared by the whole table, so changes pile up and
 * its order matters.
 */
#include "AppOnTree.h"
#include "ScreenSettle.h"

#include "data/GTDCache.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "platform/Defaults.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowHost.h"
#include "shell/TarselWindow.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Every page of the main window follows halvornd's changes: with the page on
// screen, a change made through halvornd's socket (as another program makes
// it) shows on the page, without leaving it.

namespace {

// Formats the inside of an org timestamp, relative to today so the fixture does not age. The
// weekday is taken from the C locale to stay English on any machine: on 5 January 2026, offset 0
// gives "2026-01-05 Mon" and -3 gives "2026-01-02 Fri".
QByteArray orgDate(int dayOffset)
{
    const QDate day = QDate::currentDate().addDays(dayOffset);
    return (day.toString(QStringLiteral("yyyy-MM-dd ")) + QLocale::c().toString(day, QStringLiteral("ddd"))).toLatin1();
}

// Returns false at the first file that fails to write; later files are then not attempted. The IDs
// set here are the ones the requests in the test name, so the two must change together.
bool writeTree(TempHome &home)
{
    // task-copy is both due today and marked FOCUS, because the test looks for it on Home as well
    // as on Focus. task-filed starts out DONE and so is already part of the Done count the Lists
    // entry expects.
    const QByteArray work = "* PROJECT Launch site\n:PROPERTIES:\n:ID: proj-launch\n:END:\n"
                            "** NEXT Write the landing copy\nDEADLINE: <" + orgDate(0) + ">\n"
                            ":PROPERTIES:\n:ID: task-copy\n:FOCUS: t\n:END:\n"
                            "** WAITING Quote from the hosting company\n:PROPERTIES:\n:ID: task-quote\n"
                            ":WAITING_FOR: Anna\n:END:\n"
                            "** TODO Pick a host\n:PROPERTIES:\n:ID: task-host\n:END:\n"
                            "* PROJECT Tax return\n:PROPERTIES:\n:ID: proj-tax\n:END:\n"
                            "** TODO Gather receipts\n:PROPERTIES:\n:ID: task-receipts\n:END:\n"
                            "** DONE File last year's return\nCLOSED: [" + orgDate(-3) + " 10:00]\n"
                            ":PROPERTIES:\n:ID: task-filed\n:END:\n";
    const QByteArray personal = "* PROJECT Holidays\n:PROPERTIES:\n:ID: proj-trips\n:END:\n"
                                "** NEXT Book the ferry\n:PROPERTIES:\n:ID: task-ferry\n:END:\n";
    const QByteArray references = "* Tile catalogue\n:PROPERTIES:\n:ID: ref-tiles\n:REF_TYPE: note\n"
                                  ":REF_STATUS: inbox\n:END:\n";
    return home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call the dentist\n")
           && home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), work)
           && home.writeFile(QStringLiteral("Documents/GTD/Areas/Personal/personal.org"), personal)
           && home.writeFile(QStringLiteral("Documents/GTD/References.org"), references);
}

// Every text the widget shows: labels, buttons and the rows of its lists.
void collectModelTexts(const QAbstractItemModel *model, const QModelIndex &parent, QStringList &out)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        // Only column 0 and its display role are read, so text a view keeps in other columns or
        // roles is not found. Walking the model rather than the view also takes in rows that are
        // scrolled away or collapsed.
        const QModelIndex index = model->index(row, 0, parent);
        out << index.data(Qt::DisplayRole).toString();
        if (model->hasChildren(index))
            collectModelTexts(model, index, out);
    }
}

// The order of the result matters to countBefore: labels come first, in the order findChildren
// yields them, then buttons, list rows and combo entries. isVisibleTo(page) leaves out widgets
// hidden within the page without depending on whether the page itself is on screen.
QStringList shownTexts(QWidget *page)
{
    QStringList out;
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->isVisibleTo(page))
            out << label->text();
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(page))
            out << button->text();
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>())
        if (view->isVisibleTo(page) && view->model())
            collectModelTexts(view->model(), QModelIndex(), out);
    // All entries of a box count, not just the current one, so a newly offered choice is found
    // without opening the box.
    for (QComboBox *box : page->findChildren<QComboBox *>())
        if (box->isVisibleTo(page))
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
    return out;
}

// A substring match, so a title still counts when a label wraps it in other words.
bool shows(QWidget *page, const QString &text)
{
    const QStringList texts = shownTexts(page);
    return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(text); });
}

QJsonObject gtd(const QString &cmd, const QJsonObject &params)
{
    return QJsonObject{{"module", "gtd"}, {"cmd", cmd}, {"params", params}};
}

// Projects are renamed this way too: the Projects entry passes proj-tax as the task_id.
QJsonObject rename(const QString &id, const QString &title)
{
    return gtd(QStringLiteral("update"), {{"task_id", id}, {"title", title}});
}

// The number shown just before `caption` (a count above its caption).
QString countBefore(QWidget *page, const QString &caption)
{
    const QStringList texts = shownTexts(page);
    // The caption must match a whole text, and its first occurrence is used. For {"3", "", "Done"}
    // the caption is at 2, the blank at 1 is skipped and "3" is returned. A missing caption gives
    // -1, so the loop never runs and the result is empty.
    const qsizetype at = texts.indexOf(caption);
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (!texts.at(i).trimmed().isEmpty())
            return texts.at(i).trimmed();
    }
    return {};
}

// Tooltip and accessible name are compared as well, so a button showing only an icon can be found.
// The match is exact, and the result is null when no visible button fits.
QAbstractButton *buttonNamed(QWidget *page, const QString &text)
{
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(page) && (button->text() == text || button->toolTip() == text
                                          || button->accessibleName() == text))
            return button;
    return nullptr;
}

// An entry may omit `prepare`, which leaves it an empty function that the loop tests before
// calling.
struct PageChange
{
    NavigationItem page;
    QJsonObject request;                     // sent to halvornd while the page is on screen
    std::function<bool(QWidget *)> shows;    // what the page shows afterwards
    std::function<void(QWidget *)> prepare;  // a click that brings the changed item into view
};

// The text is captured by value because the returned function outlives the argument.
std::function<bool(QWidget *)> showing(const QString &text)
{
    return [text](QWidget *page) { return shows(page, text); };
}

// Compares the whole count, so "1" is not satisfied by "10" or "11".
std::function<bool(QWidget *)> counting(const QString &caption, const QString &count)
{
    return [caption, count](QWidget *page) { return countBefore(page, caption) == count; };
}

// halvornd here watches the tree as it does for a user, and no page shown
// needs the bridge.
class PagesFollowHalvornd : public AppOnTree
{
protected:
    bool writeFixtureTree(TempHome &home) override { return writeTree(home); }
    RealDaemons::Options daemonOptions() const override { return {{}, false}; }
};

} // namespace

TEST_F(PagesFollowHalvornd, EveryPageShowsAChangeMadeThroughHalvorndWhileItIsOpen)
{
    MainView *view = openMain();
    ASSERT_NE(view, nullptr);
    // Entries run from top to bottom on the same data. The Done count of 3 is task-filed,
    // task-ferry completed by the Areas entry, and task-host; moving Lists ahead of Areas would
    // leave it at 2. task-copy is renamed three times, each time to a new title, so an earlier
    // rename cannot satisfy a later check.
    const QList<PageChange> changes = {
        {NavigationItem::Home, rename(QStringLiteral("task-copy"), QStringLiteral("Write the home copy")),
         showing(QStringLiteral("Write the home copy"))},
        {NavigationItem::Inbox, gtd(QStringLiteral("create"), {{"title", "Ring the plumber"}}),
         showing(QStringLiteral("Ring the plumber"))},
        // The first area's overview counts the tasks completed in it.
        {NavigationItem::Areas, gtd(QStringLiteral("complete"), {{"task_id", "task-ferry"}}),
         counting(QStringLiteral("Completed"), QStringLiteral("1"))},
        {NavigationItem::Projects, rename(QStringLiteral("proj-tax"), QStringLiteral("Tax return 2026")),
         showing(QStringLiteral("Tax return 2026")),
         [](QWidget *page) {
             // With no such button on the page, nothing is clicked and the check goes on with the
             // page as it is.
             if (QAbstractButton *expand = buttonNamed(page, QStringLiteral("Expand all groups")))
                 expand->click();
         }},
        {NavigationItem::Tasks, rename(QStringLiteral("task-receipts"), QStringLiteral("Gather every receipt")),
         showing(QStringLiteral("Gather every receipt"))},
        {NavigationItem::Delegates,
         QJsonObject{{"module", "config"}, {"cmd", "delegates"}, {"params", QJsonObject{{"action", "add"}, {"name", "Birgit"}}}},
         showing(QStringLiteral("Birgit"))},
        {NavigationItem::Lists, gtd(QStringLiteral("complete"), {{"task_id", "task-host"}}),
         counting(QStringLiteral("Done"), QStringLiteral("3"))},
        {NavigationItem::References,
         gtd(QStringLiteral("create_reference"), {{"type", "note"}, {"title", "Ferry timetable"}}),
         showing(QStringLiteral("Ferry timetable"))},
        {NavigationItem::Archive, gtd(QStringLiteral("archive"), {{"task_id", "task-filed"}}),
         showing(QStringLiteral("File last year's return"))},
        {NavigationItem::Search, rename(QStringLiteral("task-copy"), QStringLiteral("Write the search copy")),
         showing(QStringLiteral("Write the search copy"))},
        {NavigationItem::Focus, rename(QStringLiteral("task-copy"), QStringLiteral("Write the focus copy")),
         showing(QStringLiteral("Write the focus copy"))},
        // The capture form offers the areas to file a task under.
        {NavigationItem::Capture,
         QJsonObject{{"module", "config"}, {"cmd", "areas"}, {"params", QJsonObject{{"action", "add"}, {"name", "Garden"}}}},
         showing(QStringLiteral("Garden"))},
        // The settings open on their Profiles tab.
        {NavigationItem::Settings,
         QJsonObject{{"module", "config"},
                     {"cmd", "profiles"},
                     {"params", QJsonObject{{"action", "add"}, {"name", "Side project"}, {"gtd_root", "~/SideGTD"}}}},
         showing(QStringLiteral("Side project"))},
    };
    for (const PageChange &change : changes) {
        const std::string name = Navigation::id(change.page).toStdString();
        SCOPED_TRACE(name);
        view->select(change.page);
        // Taken after select(), since it is the page just chosen that gets watched.
        QWidget *page = view->currentPage();
        ASSERT_NE(page, nullptr);
        letLoad(page);
        if (change.prepare) {
            change.prepare(page);
            letLoad(page);
        }
        // Without this, a text already on the page would pass for a followed change. Being an
        // assertion, it ends the whole test, not just this page's turn.
        ASSERT_FALSE(change.shows(page)) << shownTexts(page).join(QStringLiteral(" | ")).toStdString();
        const QJsonObject reply = halvornd()->query(change.request);
        // A refused request would otherwise look like a page that fails to follow; the reply is
        // printed to tell them apart.
        ASSERT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().toStdString();
        // Started after the reply, so the time printed leaves out the request itself. A page that
        // times out is recorded as a failure but the loop goes on, and its line is still printed,
        // with roughly 20000 ms.
        QElapsedTimer waited;
        waited.start();
        // Generous: only a page that never follows fails here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return change.shows(page); }, 20000))
            << shownTexts(page).join(QStringLiteral(" | ")).toStdString();
        std::printf("[ pages ] %s shows the change after %lld ms\n", name.c_str(), waited.elapsed());
    }
}
