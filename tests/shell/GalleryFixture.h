#pragma once

#include "AppOnTree.h"
#include "ScreenSettle.h"

#include "areas/AreaDashboard.h"
#include "areas/AreaDashboardViewModel.h"
#include "areas/AreasView.h"
#include "home/MainView.h"
#include "home/NavigationItem.h"
#include "kit/ThemeManager.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowHost.h"
#include "shell/TarselWindow.h"
#include "shell/WindowSpec.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The main window's pages over a small fixture tree served by our real
// daemons, for the screen gallery and the page-fit tests: the tree, the
// application started on it, and helpers to take pictures of what shows.

namespace GalleryFixture {

inline const char *const kThemes[] = {"tokyo-night", "light"};
inline const QSize kLarge(1600, 1000);

inline QString orgDate(int dayOffset)
{
    const QDate day = QDate::currentDate().addDays(dayOffset);
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QLocale::c().toString(day, QStringLiteral("ddd"));
}

// A small tree with something on every page: inbox entries and a project
// task with a link and emphasis, two areas with projects, next, waiting,
// someday and done tasks, focus tasks and a focus project, dates this year
// and next, and an archive.
inline bool writeTree(TempHome &home)
{
    const QByteArray nextYear = orgDate(400).toLatin1();
    const QByteArray inbox = "* Buy milk\n"
                             "* TODO Read [[https://example.org/tickets/1131][#1131]] about the *new* plan\n"
                             "* TODO Call the dentist\n"
                             "* Ask the landlord whether the balcony railing can be repainted before the spring "
                             "inspection, and who pays for the scaffolding\n";
    const QByteArray work = "* PROJECT Launch site [0/3]\n"
                            "  DEADLINE: <" + nextYear + ">\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-launch\n"
                            "  :OUTCOME: The new site is live\n"
                            "  :END:\n"
                            "** NEXT Write the landing copy\n"
                            "   DEADLINE: <" + orgDate(0).toLatin1() + ">\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-copy\n"
                            "   :FOCUS: t\n"
                            "   :END:\n"
                            "** NEXT Review [[https://example.org/design][the /draft/ design]] with =Anna=\n"
                            "   DEADLINE: <" + nextYear + ">\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-design\n"
                            "   :FOCUS: t\n"
                            "   :END:\n"
                            "** WAITING Quote from the hosting company :@email:\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-quote\n"
                            "   :WAITING_FOR: Anna\n"
                            "   :END:\n"
                            "** TODO Pick a host\n"
                            "   SCHEDULED: <" + nextYear + ">\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-host\n"
                            "   :END:\n"
                            "* PROJECT Tax return\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-tax\n"
                            "  :END:\n"
                            "** TODO Gather receipts\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-receipts\n"
                            "   :END:\n"
                            "** DONE File last year's return\n"
                            "   CLOSED: [" + orgDate(-3).toLatin1() + " 10:00]\n"
                            "* PROJECT Move the team's shared drive to the new document server before the audit\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-drive\n"
                            "  :END:\n"
                            "** NEXT List the folders nobody has opened since the last migration\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-folders\n"
                            "   :END:\n"
                            "* NEXT Renew passport\n"
                            "  DEADLINE: <" + orgDate(-1).toLatin1() + ">\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-passport\n"
                            "  :END:\n";
    const QByteArray personal = "* PROJECT Holidays & trips\n"
                                "  :PROPERTIES:\n"
                                "  :ID: proj-trips\n"
                                "  :FOCUS: t\n"
                                "  :END:\n"
                                "** NEXT Book the ferry\n"
                                "   SCHEDULED: <" + orgDate(1).toLatin1() + ">\n"
                                "   :PROPERTIES:\n"
                                "   :ID: task-ferry\n"
                                "   :END:\n"
                                "** SOMEDAY Learn to sail\n"
                                "   :PROPERTIES:\n"
                                "   :ID: task-sail\n"
                                "   :END:\n";
    const QByteArray archive = "* DONE Clean the garage\n"
                               "  CLOSED: [" + orgDate(-10).toLatin1() + " 09:00]\n"
                               "  :PROPERTIES:\n"
                               "  :ARCHIVE_TIME: " + orgDate(-9).toLatin1() + " 09:00\n"
                               "  :END:\n";
    return home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox)
           && home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), work)
           && home.writeFile(QStringLiteral("Documents/GTD/Areas/Personal/personal.org"), personal)
           && home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), archive);
}

// Whether the picture shows anything: more than a handful of colours.
inline bool showsSomething(const QImage &image)
{
    if (image.isNull())
        return false;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 8)
                return true;
        }
    }
    return false;
}

class ScreenGallery : public AppOnTree
{
protected:
    bool writeFixtureTree(TempHome &home) override { return writeTree(home); }

    void SetUp() override
    {
        AppOnTree::SetUp();
        QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    }

    void TearDown() override
    {
        ThemeManager::shared().setTheme(ThemeManager::shared().theme(QStringLiteral("tokyo-night")));
        LanguageManager::setActiveTable(StringTable());
        AppOnTree::TearDown();
    }

    // Saves `widget` as it shows now, once in each theme, as
    // "<name>-<theme>.png".
    void takeInBothThemes(QWidget *widget, const QString &name)
    {
        for (const char *id : kThemes) {
            ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(id)));
            QCoreApplication::processEvents();
            take(widget, name + u'-' + QLatin1String(id));
        }
    }

    void take(QWidget *widget, const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        const QImage image = widget->grab().toImage();
        EXPECT_TRUE(showsSomething(image));
        EXPECT_TRUE(image.save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/gallery-") + name + QStringLiteral(".png")));
        ++taken;
    }

    // Interface texts in `language` ("en" or "da") from here on; the windows
    // open so far are closed, so that the next ones are made in it.
    void useLanguage(const char *language)
    {
        if (QLatin1String(language) != QLatin1String("da"))
            return;
        const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
        ASSERT_TRUE(danish);
        LanguageManager::setActiveTable(*danish);
        delegate->closeAllWindows();
        QCoreApplication::processEvents();
    }

    // The main window at its default size with its main view on screen.
    MainView *openMainAtDefaultSize()
    {
        MainView *view = openMain();
        if (view)
            delegate->mainWindow()->resize(WindowSpec::main().contentSize);
        return view;
    }

    static QString sizeName(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

    int taken = 0;
};

inline QList<NavigationItem> pages()
{
    QList<NavigationItem> items;
    for (NavigationItem item : Navigation::allItems()) {
        if (item != NavigationItem::DropTest)
            items.append(item);
    }
    return items;
}

// Waits until the dashboard the Areas page shows has its area's figures (its
// data published, no load running), which settled() cannot see arrive. The
// page's dashboard is asked for at each look: choosing an area replaces the
// dashboard shown before and deletes it, so one found among the page's
// children may be gone while its load is still out.
inline void letAreaFiguresShow(AreasView *areas)
{
    const auto loaded = [areas] {
        const AreaDashboard *dashboard = areas->dashboard();
        return dashboard && dashboard->viewModel()->hasData() && !dashboard->viewModel()->isLoading();
    };
    if (QTest::qWaitFor(loaded, 30000))
        return;
    const AreaDashboard *dashboard = areas->dashboard();
    ASSERT_NE(dashboard, nullptr) << "the Areas page shows no dashboard";
    const AreaDashboardViewModel *area = dashboard->viewModel();
    ADD_FAILURE() << "the area's figures: " << (area->loadFailed() ? "the load failed" : "no load failed") << ", "
                  << (area->isLoading() ? "still loading" : "not loading") << ", area '"
                  << area->lastLoadedAreaId().toStdString() << "'";
}

// The page of `view` on screen as a `Page`: the page itself or the view it
// wraps.
template<typename Page>
Page *pageAs(MainView *view)
{
    QWidget *page = view->currentPage();
    if (!page)
        return nullptr;
    if (auto *own = qobject_cast<Page *>(page))
        return own;
    return page->findChild<Page *>();
}

} // namespace GalleryFixture
