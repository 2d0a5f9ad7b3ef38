/*
 * Builds the menu bar that each window carries. Entries work in two ways: most post a notification
 * by name, leaving the work to whoever listens, while settings, quit and the font sizes call the
 * functions given in Actions, and closing acts on the bar's own window. Entries carry object
 * names, so they can be found without relying on their translated titles.
 */
#include "shell/AppMenus.h"

#include "platform/NotificationCenter.h"
#include "base/AppNotifications.h"
#include "base/L.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// Adds an entry that runs fn when triggered. An empty shortcut sets none, and an empty fn gives an
// entry that does nothing. The connection lives as long as the action, which belongs to the menu.
QAction *add(QMenu *menu, const QString &title, const QKeySequence &shortcut, std::function<void()> fn)
{
    QAction *action = menu->addAction(title);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, action, [fn = std::move(fn)] {
        if (fn)
            fn();
    });
    return action;
}

// The notification's name is also the action's object name, so renaming a notification changes how
// its entry is looked up.
QAction *poster(QMenu *menu, const QString &title, const QKeySequence &shortcut, const QString &name)
{
    QAction *action = add(menu, title, shortcut, [name] { NotificationCenter::instance().post(name); });
    action->setObjectName(name);
    return action;
}

} // namespace

// Makes a separate bar for each call, owned by the parent. Qt's shortcuts work by default within
// their own window, so several windows can carry the same keys without a clash.
QMenuBar *AppMenus::build(const Actions &actions, QWidget *parent)
{
    namespace N = AppNotifications;
    auto *bar = new QMenuBar(parent);

    QMenu *file = bar->addMenu(L::Menu::file());
    poster(file, L::Menu::quickCapture(), QKeySequence(QStringLiteral("Ctrl+Shift+N")), N::openCapture);
    poster(file, L::Menu::universalWindow(), QKeySequence(QStringLiteral("Ctrl+Shift+U")),
           N::openUniversalWindow);
    file->addSeparator();
    poster(file, L::Menu::home(), QKeySequence(QStringLiteral("Ctrl+0")), N::openWelcome);
    poster(file, L::Menu::inbox(), QKeySequence(QStringLiteral("Ctrl+I")), N::openInbox);
    poster(file, L::Menu::tasks(), QKeySequence(QStringLiteral("Ctrl+T")), N::openTasks);
    poster(file, L::Menu::projects(), QKeySequence(QStringLiteral("Ctrl+P")), N::openProjects);
    file->addSeparator();
    poster(file, L::Menu::focus(), QKeySequence(QStringLiteral("Ctrl+F")), N::openFocus);
    poster(file, L::Menu::today(), QKeySequence(QStringLiteral("Ctrl+D")), N::openToday);
    file->addSeparator();
    QMenu *checklists = file->addMenu(L::Menu::checklists());
    poster(checklists, L::Menu::runChecklist(), QKeySequence(QStringLiteral("Ctrl+Shift+L")), N::openChecklist);
    checklists->addSeparator();
    poster(checklists, L::Menu::newChecklist(), {}, N::newChecklist);
    poster(checklists, L::Menu::createFromProject(), {}, N::createChecklistFromProject);
    checklists->addSeparator();
    poster(checklists, L::Menu::manageTemplates(), {}, N::openChecklistSettings);
    file->addSeparator();
    add(file, L::Menu::settings(), QKeySequence(QStringLiteral("Ctrl+,")),
        actions.openSettings)
        ->setObjectName(QStringLiteral("openSettings"));
    poster(file, L::Menu::setupAssistant(), {}, N::openSetupAssistant);
    file->addSeparator();
    // Closes the window that carries this menu bar; Tarsel keeps running.
    add(file, L::Menu::closeWindow(), QKeySequence(QStringLiteral("Ctrl+W")), [parent = QPointer<QWidget>(parent)] {
        // Climbs to the top-level window, so the parent may also be a widget inside it.
        if (parent)
            parent->window()->close();
    })->setObjectName(QStringLiteral("closeWindow"));
    add(file, L::Menu::quit(), QKeySequence(QStringLiteral("Ctrl+Q")), actions.quit)
        ->setObjectName(QStringLiteral("quit"));

    QMenu *view = bar->addMenu(L::Menu::view());
    // The main window, whatever else is open or closed.
    poster(view, L::Menu::mainWindow(), QKeySequence(QStringLiteral("Ctrl+Shift+M")), N::openMainWindow);
    view->addSeparator();
    add(view, L::Menu::increaseFontSize(), QKeySequence(QStringLiteral("Ctrl++")), actions.increaseFontSize)
        ->setObjectName(QStringLiteral("increaseFontSize"));
    add(view, L::Menu::decreaseFontSize(), QKeySequence(QStringLiteral("Ctrl+-")), actions.decreaseFontSize)
        ->setObjectName(QStringLiteral("decreaseFontSize"));
    // Ctrl+0 already belongs to the home entry of this bar; using it here as well would make the
    // keys ambiguous, and Qt would then trigger neither entry.
    add(view, L::Menu::resetFontSize(), QKeySequence(QStringLiteral("Ctrl+Alt+0")), actions.resetFontSize)
        ->setObjectName(QStringLiteral("resetFontSize"));

    QMenu *debug = bar->addMenu(L::Menu::debug());
    poster(debug, L::Menu::testReferenceDrop(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+D")),
           N::openTestWindow);
    return bar;
}
