/*
 * Builds a strip of buttons that hand each action to the controller, which is also asked for the
 * selected ids; the strip keeps no copy of the selection. The buttons and the state menu are made
 * once in the constructor, while the project menu is refilled from the view model whenever it is
 * about to open. Nothing here listens for selection changes, so the owner has to call refresh to
 * bring the count up to date.
 */
#include "tasks/MultiSelectToolbar.h"

#include "base/L.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/ThemeAwareView.h"
#include "kit/Theme.h"
#include "kit/UserText.h"
#include "tasks/TasksController.h"
#include "tasks/TasksViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {
// An empty text makes an icon-only button whose accessible name falls back to the object name, so
// such a caller should set a spoken name itself.
QToolButton *toolbarButton(const QString &name, const QString &symbol, const QString &text, const QColor &color,
                           QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    // Without a colour of its own the button follows the theme's palette.
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, color.isValid() ? color : NamedColor::secondary(), 14)));
    button->setText(text);
    button->setAccessibleName(text.isEmpty() ? name : text);
    // The text takes the icon's colour. An icon-only button has no text to colour, and name()
    // writes plain RGB, so any transparency is dropped.
    if (color.isValid() && !text.isEmpty())
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(color.name()));
    return button;
}
} // namespace

MultiSelectToolbar::MultiSelectToolbar(TasksController *controller, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("multiSelectToolbar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(16);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("selectedCount"));
    m_count->setFont(TextStyle::scaled(17, QFont::DemiBold));
    layout->addWidget(m_count);
    // The stretch keeps the count at the left edge and pushes the buttons to the right.
    layout->addStretch(1);

    const Theme &theme = ThemeAwareView::themeFor(this);
    auto *state = toolbarButton(QStringLiteral("bulkState"), QStringLiteral("arrow.triangle.2.circlepath"),
                                L::text(QStringLiteral("taskDetail.state")), QColor(), this);
    m_stateMenu = new QMenu(state);
    m_stateMenu->setObjectName(QStringLiteral("bulkStateMenu"));
    // The state word is both the menu text and the value given to the controller, so it stays
    // untranslated. Each action captures its own copy, because the loop variable is gone by the
    // time the action is triggered.
    for (const QString &s : {QStringLiteral("NEXT"), QStringLiteral("TODO"), QStringLiteral("WAITING"),
                             QStringLiteral("SOMEDAY"), QStringLiteral("DONE")}) {
        const GTDStateStyle style = GTDStateStyle::forState(s);
        QAction *action = m_stateMenu->addAction(QIcon(SymbolIcon::pixmap(style.icon, style.color(theme), 14)), s);
        action->setObjectName(QStringLiteral("bulkState:") + s);
        connect(action, &QAction::triggered, this, [this, s] { m_controller->changeStateForSelected(s); });
    }
    state->setMenu(m_stateMenu);
    // The button has no action of its own, so a click opens the menu at once.
    state->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(state);

    auto *focus = toolbarButton(QStringLiteral("bulkFocus"), QStringLiteral("star.fill"),
                                L::text(QStringLiteral("tasks.toggleFocus")), NamedColor::yellow(), this);
    connect(focus, &QToolButton::clicked, this, [this] { m_controller->toggleFocusForSelected(); });
    layout->addWidget(focus);

    auto *move = toolbarButton(QStringLiteral("bulkMove"), QStringLiteral("folder"), L::text(QStringLiteral("tasks.move")),
                               QColor(), this);
    m_moveMenu = new QMenu(move);
    m_moveMenu->setObjectName(QStringLiteral("bulkMoveMenu"));
    // aboutToShow is emitted before the menu appears, so the entries made there are the ones the
    // user sees.
    connect(m_moveMenu, &QMenu::aboutToShow, this, &MultiSelectToolbar::rebuildMoveMenu);
    move->setMenu(m_moveMenu);
    move->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(move);

    auto *archive = toolbarButton(QStringLiteral("bulkArchive"), QStringLiteral("archivebox"),
                                  L::text(QStringLiteral("tasks.archive")), NamedColor::secondary(), this);
    connect(archive, &QToolButton::clicked, this, [this] { m_controller->archiveSelected(); });
    layout->addWidget(archive);

    auto *remove = toolbarButton(QStringLiteral("bulkDelete"), QStringLiteral("trash"), L::text(QStringLiteral("tasks.delete")),
                                 NamedColor::red(), this);
    connect(remove, &QToolButton::clicked, this, [this] { m_controller->deleteSelectedTasks(); });
    layout->addWidget(remove);

    auto *clear = toolbarButton(QStringLiteral("bulkClear"), QStringLiteral("xmark.circle.fill"), QString(),
                                NamedColor::secondary(), this);
    clear->setToolTip(L::text(QStringLiteral("tasks.clearSelection")));
    // Replaces the object name that toolbarButton used as the accessible name for want of a text.
    clear->setAccessibleName(L::text(QStringLiteral("tasks.clearSelection")));
    connect(clear, &QToolButton::clicked, this, [this] { m_controller->clearSelection(); });
    layout->addWidget(clear);

    // The move menu is filled as it opens: at 100,000 headings its thousands
    // of projects, made with the strip, held the window on the first
    // selection.
    refresh();
}

void MultiSelectToolbar::rebuildMoveMenu()
{
    // Clearing also deletes the actions the menu owns, and their connections with them, so
    // repeated openings do not pile up entries or handlers.
    m_moveMenu->clear();
    QAction *remove = m_moveMenu->addAction(L::text(QStringLiteral("tasks.removeFromProject")));
    remove->setObjectName(QStringLiteral("bulkMoveRemove"));
    // No project id stands for taking the tasks out of their project.
    connect(remove, &QAction::triggered, this, [this] { m_controller->moveSelectedToProject(std::nullopt); });
    m_moveMenu->addSeparator();
    for (const ProjectOption &project : m_controller->viewModel()->projects()) {
        // The title is adapted for display only. The controller gets the id, so two projects with
        // the same title remain distinct.
        QAction *action = m_moveMenu->addAction(UserText::forControl(OrgInlineText::shown(project.title)));
        action->setObjectName(QStringLiteral("bulkMove:") + project.id);
        // The lambda runs long after the loop, so it holds a copy of the id and not a reference to
        // the list's entry.
        const QString id = project.id;
        connect(action, &QAction::triggered, this, [this, id] { m_controller->moveSelectedToProject(id); });
    }
}

void MultiSelectToolbar::refresh()
{
    // The text is looked up before it is formatted: an empty entry leaves the label blank,
    // otherwise the number of selected ids is filled in.
    m_count->setText(L::text(QStringLiteral("tasks.selectedCount")).isEmpty()
                         ? QString()
                         : L::format(QStringLiteral("tasks.selectedCount"), {qint64(m_controller->selectedTaskIds().size())}));
}

#include "moc_MultiSelectToolbar.cpp"
