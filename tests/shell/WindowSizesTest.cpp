#include "AppOnTree.h"
#include "ScreenSettle.h"

#include "data/GTDCache.h"
#include "home/WelcomeView.h"
#include "platform/Defaults.h"
#include "settings/AreaDetailPane.h"
#include "settings/SettingsView.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/TarselWindow.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"
#include "universal/UniversalWindow.h"
#include "universal/UniversalWindowCoordinator.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace WindowSizesTest {

// Two areas with projects and tasks, some of them with long titles, so the
// windows show rows, details and counts rather than empty states.
bool writeTree(TempHome &home)
{
    const QByteArray work = "* PROJECT Launch the new customer portal with single sign-on and audit trails\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-portal\n"
                            "  :OUTCOME: Customers sign in once and every change is traceable\n"
                            "  :END:\n"
                            "** NEXT Write the migration guide for every team that still uses the old login page\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-guide\n"
                            "   :FOCUS: t\n"
                            "   :END:\n"
                            "** WAITING Security review from the platform group :@email:\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-review\n"
                            "   :WAITING_FOR: Anna\n"
                            "   :END:\n"
                            "* NEXT Renew passport\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-passport\n"
                            "  :END:\n";
    const QByteArray personal = "* PROJECT Holidays & trips\n"
                                "  :PROPERTIES:\n"
                                "  :ID: proj-trips\n"
                                "  :END:\n"
                                "** SOMEDAY Learn to sail\n"
                                "   :PROPERTIES:\n"
                                "   :ID: task-sail\n"
                                "   :END:\n";
    return home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* Buy milk\n* TODO Call the dentist\n")
           && home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), work)
           && home.writeFile(QStringLiteral("Documents/GTD/Areas/Personal/personal.org"), personal);
}

QString text(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A line of plain text that does not fit its label and is neither wrapped
// nor elided with a tooltip that holds it whole.
bool cutText(const QLabel *label)
{
    if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()
        || (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text())))
        return false;
    const QRect room = label->contentsRect();
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    return needed > room.width() + 1 && !label->toolTip().contains(label->text());
}

// What of `window` is cut or squeezed at its present size: empty when its
// content has the room it needs, nothing scrolls sideways that only scrolls
// down and no line of text is cut.
QStringList faults(TarselWindow *window)
{
    QStringList found;
    QWidget *content = window->centralWidget();
    if (content->width() < content->minimumSizeHint().width()
        || content->height() < content->minimumSizeHint().height())
        found.append(QStringLiteral("content at %1 < its least %2").arg(text(content->size()), text(content->minimumSizeHint())));
    for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>()) {
        // A board's columns run sideways: it is meant to scroll that way.
        if (!area->isVisible() || area->inherits("KanbanBoardView"))
            continue;
        const QString name = QString::fromLatin1(area->metaObject()->className()) + u' ' + area->objectName();
        if (area->horizontalScrollBar()->isVisible() && area->horizontalScrollBar()->maximum() > 0)
            found.append(name + QStringLiteral(" scrolls sideways"));
        auto *scroll = qobject_cast<QScrollArea *>(area);
        if (scroll && scroll->widget() && scroll->widgetResizable()
            && scroll->widget()->width() > scroll->viewport()->width())
            found.append(name + QStringLiteral(" cuts its content: %1 wide in %2")
                                    .arg(scroll->widget()->width())
                                    .arg(scroll->viewport()->width()));
    }
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->visibleRegion().isEmpty() && cutText(label))
            found.append(QStringLiteral("label %1 \"%2\" cut at %3").arg(label->objectName(), label->text()).arg(label->width()));
    }
    return found;
}

struct Part
{
    QString name;
    std::function<void()> show;
};

// The parts a window shows one at a time (the settings tabs, the universal
// window's modes); the window itself when it has none.
QList<Part> partsOf(TarselWindow *window)
{
    QList<Part> parts;
    if (auto *settings = window->findChild<SettingsView *>()) {
        for (SettingsTab tab : settings->tabs())
            parts.append({SettingsTabs::id(tab), [settings, tab] { settings->selectTab(tab); }});
    } else if (auto *universal = window->findChild<UniversalWindow *>()) {
        for (WindowModeType mode : WindowModeTypes::allCases())
            parts.append({WindowModeTypes::rawValue(mode), [universal, mode] { universal->coordinator()->switchMode(mode); }});
    } else {
        parts.append({QString(), [] {}});
    }
    return parts;
}

class WindowSizes : public AppOnTree
{
protected:
    bool writeFixtureTree(TempHome &home) override { return writeTree(home); }
};

} // namespace WindowSizesTest

using namespace WindowSizesTest;

// Every window opens at its default size and keeps its least size, written
// here as numbers (what the windows are meant to be, not what the code that
// sizes them says), and, with each settings tab and each mode of the
// universal window, shows its content whole at both: the content has the
// room its layout needs, nothing that scrolls down also scrolls (or is cut)
// sideways, and no line of text is cut without a tooltip.
TEST_F(WindowSizes, EveryWindowShowsItsContentWholeAtItsDefaultAndLeastSize)
{
    struct Case
    {
        const char *name;
        void (AppDelegate::*open)();
        TarselWindow *(AppDelegate::*window)() const;
        QSize defaultSize; // none: a window of fixed size, sized to its content
        QSize leastSize;
    };
    const Case cases[] = {
        // Settled exceptions: a least size its content raises (with the
        // fonts and style the tests run with), from 500x400, 600x400 and
        // 600x450; the welcome window then opens 588 high.
        {"welcome", &AppDelegate::openWelcomeWindow, &AppDelegate::welcomeWindow, {650, 550}, {600, 588}},
        {"inbox", &AppDelegate::openInboxWindow, &AppDelegate::mainWindow, {520, 720}, {380, 500}},
        // The one window whose least size is its default.
        {"capture", &AppDelegate::openCaptureWindow, &AppDelegate::captureWindow, {760, 520}, {760, 520}},
        {"universal", &AppDelegate::openUniversalWindow, &AppDelegate::universalWindow, {900, 650}, {800, 600}},
        {"projects", &AppDelegate::openProjectsWindow, &AppDelegate::projectsWindow, {900, 600}, {600, 439}},
        {"tasks", &AppDelegate::openTasksWindow, &AppDelegate::tasksWindow, {1000, 650}, {800, 500}},
        {"focus", &AppDelegate::openFocusWindow, &AppDelegate::tasksWindow, {1000, 650}, {800, 500}},
        {"settings", &AppDelegate::openSettings, &AppDelegate::settingsWindow, {700, 550}, {627, 469}},
        {"onboarding", &AppDelegate::openOnboardingWindow, &AppDelegate::onboardingWindow, {}, {}},
        {"setup assistant", &AppDelegate::openSetupAssistant, &AppDelegate::onboardingWindow, {}, {}},
        {"main", &AppDelegate::openMainWindow, &AppDelegate::mainWindow, {1000, 700}, {800, 500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (delegate.get()->*c.open)();
        TarselWindow *window = (delegate.get()->*c.window)();
        ASSERT_NE(window, nullptr);
        if (auto *welcome = window->findChild<WelcomeView *>())
            welcome->skipSplash();
        ASSERT_TRUE(QTest::qWaitFor([window] { return !keepsItselfOnScreen(window); }, 10000));
        std::printf("%s: opened at %s, least %s\n", c.name, qPrintable(text(window->size())),
                    qPrintable(text(window->minimumSize())));
        if (c.defaultSize.isValid()) {
            EXPECT_EQ(window->minimumSize(), c.leastSize) << "least " << text(window->minimumSize()).toStdString();
            // Opened at its default, where the screen has room for it (a
            // window larger than the screen is made to fit it).
            const QSize room = window->screen()->availableGeometry().size();
            if (c.defaultSize.width() <= room.width() && c.defaultSize.height() <= room.height()) {
                EXPECT_EQ(window->size(), c.defaultSize.expandedTo(c.leastSize))
                    << "opened at " << text(window->size()).toStdString();
            }
        }
        // A window of fixed size has one size: the one it opened at.
        const QSize opened = c.defaultSize.isValid() ? c.defaultSize : window->size();
        for (const Part &part : partsOf(window)) {
            SCOPED_TRACE(part.name.toStdString());
            part.show();
            letLoad(window);
            // The settings' first area shows its detail after the list: the
            // window's least size follows the detail, so it is measured with it.
            for (AreaDetailPane *detail : window->findChildren<AreaDetailPane *>()) {
                if (detail->isVisible()) {
                    ASSERT_TRUE(QTest::qWaitFor([detail] { return detail->showsDetail(); }, 10000));
                }
            }
            QCoreApplication::processEvents();
            for (QSize size : {opened, window->minimumSize()}) {
                window->resize(size);
                QCoreApplication::processEvents();
                EXPECT_EQ(window->size(), size.expandedTo(window->minimumSize()));
                EXPECT_EQ(faults(window).join(u'\n').toStdString(), "") << "at " << text(window->size()).toStdString();
            }
        }
        window->close();
        delegate->closeAllWindows();
        QCoreApplication::processEvents();
    }
}
