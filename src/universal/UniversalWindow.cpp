/*
 * Builds the window's frame once and swaps the mode inside it. Tab clicks and Ctrl letters both go
 * to the coordinator's switchMode, whose signal runs showMode; that replaces the mode, its content
 * and any custom footer, then restyles and checks the focus. Keys that nothing inside accepts
 * bubble up to keyPressEvent. The key view holds a plain pointer to the mode owned here, so it
 * must be cleared before the mode is destroyed.
 */
#include "universal/UniversalWindow.h"

#include "base/L.h"
#include "kit/FontScaleManager.h"
#include "universal/HelpOverlay.h"
#include "universal/KeyHandlerView.h"
#include "universal/PlaceholderMode.h"
#include "universal/SearchMode.h"
#include "universal/SymbolTabButton.h"
#include "universal/UniversalStyle.h"
#include "universal/UniversalWindowCoordinator.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QFrame *windowDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain line is drawn in its foreground role, so this makes it take the palette's Mid colour
    // instead of the text colour.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Gives the symbol for a mode's tab, and for the footer when makeMode builds a placeholder. A new
// mode needs a case here, or its symbol name is empty.
QString tabSymbol(WindowModeType mode)
{
    switch (mode) {
    case WindowModeType::capture: return QStringLiteral("square.and.pencil");
    case WindowModeType::search: return QStringLiteral("magnifyingglass");
    case WindowModeType::kanban: return QStringLiteral("square.grid.3x3");
    case WindowModeType::agenda: return QStringLiteral("calendar");
    case WindowModeType::review: return QStringLiteral("checklist");
    case WindowModeType::lists: return QStringLiteral("list.bullet");
    }
    return QString();
}
} // namespace

UniversalWindow::UniversalWindow(QObject *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("UniversalWindow"));
    m_coordinator = new UniversalWindowCoordinator(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(buildHeader());

    m_keyView = new KeyHandlerView(this);
    m_keyView->setCoordinator(m_coordinator);
    // Tells the key view which presses belong to the window: Ctrl with a tab letter, and Ctrl+W.
    m_keyView->setWindowKeys([](const QKeyEvent *event) { return tabKeyMode(event) || isCloseKey(event); });
    m_keyLayout = new QVBoxLayout(m_keyView);
    m_keyLayout->setContentsMargins(0, 0, 0, 0);
    m_keyLayout->setSpacing(0);
    // The help is in no layout, so the window watches the key view's moves and resizes and copies
    // its geometry to the help.
    m_keyView->installEventFilter(this);
    m_layout->addWidget(m_keyView, 1);

    // The help covers the content area only; the tabs stay usable.
    m_help = new HelpOverlay(this);
    m_help->hide();
    connect(m_help, &HelpOverlay::dismissed, this, [this] { setShowHelp(false); });

    m_footerSlot = new QWidget(this);
    m_footerLayout = new QVBoxLayout(m_footerSlot);
    m_footerLayout->setContentsMargins(0, 0, 0, 0);
    m_footerLayout->setSpacing(0);
    m_footerLayout->addWidget(buildFooter());
    m_layout->addWidget(m_footerSlot);

    connect(m_coordinator, &UniversalWindowCoordinator::currentModeChanged, this, &UniversalWindow::showMode);
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &UniversalWindow::restyle);
    // The coordinator emits only on a change, so the starting mode has to be shown by hand. This
    // must come last, since showMode touches the header, key view, help and footer.
    showMode();
    restyle();
}

UniversalWindow::~UniversalWindow()
{
    // The content goes before the mode that describes it.
    delete m_content;
    m_content = nullptr;
    // The mode is a member, destroyed after this body but before QWidget deletes the child
    // widgets. The key view therefore outlives the mode and must drop its pointer now.
    m_keyView->setMode(nullptr);
}

QWidget *UniversalWindow::buildHeader()
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("universalHeader"));
    auto *outer = new QVBoxLayout(m_header);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QWidget(m_header);
    bar->setFixedHeight(40);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *scroll = new QScrollArea(bar);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *strip = new QWidget(scroll);
    auto *tabs = new QHBoxLayout(strip);
    tabs->setContentsMargins(8, 0, 8, 0);
    tabs->setSpacing(4);
    for (WindowModeType mode : WindowModeTypes::allCases()) {
        auto *tab = new SymbolTabButton(tabSymbol(mode), WindowModeTypes::displayName(mode), strip);
        tab->setObjectName(QStringLiteral("tab-") + WindowModeTypes::rawValue(mode));
        tab->setMetrics(12, 12, 12, 6, QFont::Medium);
        // The shortcut is dereferenced unchecked, so each mode in allCases() must have a letter.
        tab->setToolTip(L::UniversalWindow::ctrlKey(WindowModeTypes::keyboardShortcut(mode)->toUpper()));
        // The click only asks for the switch; the tab is marked as chosen later, when showMode
        // runs on the coordinator's signal. Clicking the current tab thus changes nothing.
        connect(tab, &SymbolTabButton::clicked, m_coordinator, [this, mode] { m_coordinator->switchMode(mode); });
        m_tabs.insert(mode, tab);
        tabs->addWidget(tab, 0, Qt::AlignVCenter);
    }
    tabs->addStretch(1);
    scroll->setWidget(strip);
    // QScrollArea::setWidget turns on background filling for the strip, so both fills are switched
    // off after that call; done earlier, the strip's would come back on and cover the header's
    // colour.
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    row->addWidget(scroll, 1);

    m_helpButton = new QToolButton(bar);
    m_helpButton->setObjectName(QStringLiteral("helpButton"));
    m_helpButton->setAccessibleName(L::UniversalWindow::showShortcuts());
    m_helpButton->setToolTip(L::UniversalWindow::showShortcuts());
    m_helpButton->setAutoRaise(true);
    // Clicking the button must leave the keyboard focus in the content, so that typing goes on
    // where it was.
    m_helpButton->setFocusPolicy(Qt::NoFocus);
    m_helpButton->setCursor(Qt::PointingHandCursor);
    connect(m_helpButton, &QToolButton::clicked, this, [this] { setShowHelp(!m_showHelp); });
    m_closeButton = new QToolButton(bar);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setAccessibleName(L::UniversalWindow::closeWindow());
    m_closeButton->setToolTip(L::UniversalWindow::closeWindow());
    m_closeButton->setAutoRaise(true);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    connect(m_closeButton, &QToolButton::clicked, this, &UniversalWindow::closeWindow);
    row->addWidget(m_helpButton);
    row->addSpacing(8);
    row->addWidget(m_closeButton);
    row->addSpacing(8);
    outer->addWidget(bar);
    QFrame *line = windowDivider(m_header);
    m_dividers.append(line);
    outer->addWidget(line);
    return m_header;
}

QWidget *UniversalWindow::buildFooter()
{
    m_defaultFooter = new QWidget(this);
    m_defaultFooter->setObjectName(QStringLiteral("universalFooter"));
    auto *outer = new QVBoxLayout(m_defaultFooter);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QFrame *line = windowDivider(m_defaultFooter);
    m_dividers.append(line);
    outer->addWidget(line);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    m_footerIcon = new QLabel(m_defaultFooter);
    m_footerIcon->setObjectName(QStringLiteral("footerIcon"));
    m_footerTitle = new QLabel(m_defaultFooter);
    m_footerTitle->setObjectName(QStringLiteral("footerTitle"));
    m_footerHint = new QLabel(L::UniversalWindow::footerHint(), m_defaultFooter);
    m_footerHint->setObjectName(QStringLiteral("footerHint"));
    row->addWidget(m_footerIcon);
    row->addWidget(m_footerTitle);
    row->addStretch(1);
    row->addWidget(m_footerHint);
    outer->addLayout(row);
    return m_defaultFooter;
}

// Returns a new mode at each call, owned by the caller. The store reaches only the search mode; a
// placeholder is built from the type's names and symbol alone.
std::unique_ptr<WindowMode> UniversalWindow::makeMode(WindowModeType type, QObject *store)
{
    if (type == WindowModeType::search)
        return std::make_unique<SearchMode>(store);
    return std::make_unique<PlaceholderMode>(WindowModeTypes::rawValue(type), WindowModeTypes::displayName(type),
                                             tabSymbol(type));
}

bool UniversalWindow::isCloseKey(const QKeyEvent *event)
{
    // The keypad flag is masked out, then the modifiers must equal Ctrl exactly: Ctrl+Shift+W
    // leaves two flags and does not match.
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && event->key() == Qt::Key_W;
}

std::optional<WindowModeType> UniversalWindow::tabKeyMode(const QKeyEvent *event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return std::nullopt;
    const int key = event->key();
    for (WindowModeType mode : WindowModeTypes::allCases()) {
        const QChar letter = WindowModeTypes::keyboardShortcut(mode)->toUpper();
        // Qt's codes for the letter keys equal the upper-case characters, hence the toUpper:
        // Ctrl+P has key 80, and 'p' raised to 'P' is 80 too, which selects search.
        if (key == letter.unicode())
            return mode;
    }
    return std::nullopt;
}

// Replaces the shown mode with a new one of the coordinator's current type. The order matters: the
// old mode is told it disappears and is unhooked from the key view before it is destroyed, and the
// new content is in place before onAppear runs.
void UniversalWindow::showMode()
{
    const WindowModeType type = m_coordinator->currentMode();
    // Read before anything is hidden, because hiding a focused widget makes Qt move the focus
    // elsewhere.
    const bool hadFocus = m_content && m_content->isAncestorOf(window()->focusWidget());
    if (m_mode)
        m_mode->onDisappear();
    m_keyView->setMode(nullptr);
    if (m_content) {
        if (hadFocus)
            m_keyView->setFocus(Qt::OtherFocusReason);
        m_content->hide();
        m_keyLayout->removeWidget(m_content);
        // The switch may come from a key press still travelling up from a widget in this content,
        // so deletion waits for the event loop. Hiding and unlinking it first keeps it from
        // showing beside the new content.
        m_content->deleteLater();
        m_content = nullptr;
    }
    // The new mode is made first, then the assignment destroys the old one.
    m_mode = makeMode(type, m_store);
    m_content = m_mode->content();
    m_content->setParent(m_keyView);
    m_keyLayout->addWidget(m_content);
    m_content->show();
    m_keyView->setMode(m_mode.get());
    m_mode->onAppear();

    m_header->setVisible(m_mode->showModeTabs());
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
        it.value()->setChosen(it.key() == type);

    // The old footer goes even when the new mode brings its own, so at most one custom footer is
    // in the slot. The default footer is only hidden and is used again.
    if (m_customFooter) {
        m_footerLayout->removeWidget(m_customFooter);
        m_customFooter->deleteLater();
        m_customFooter = nullptr;
    }
    if (QWidget *custom = m_mode->customFooter()) {
        m_customFooter = custom;
        custom->setParent(m_footerSlot);
        m_footerLayout->addWidget(custom);
        m_defaultFooter->hide();
    } else {
        m_defaultFooter->show();
    }
    m_footerTitle->setText(m_mode->title());
    // An open help stays open across a switch, so it has to be given the new mode.
    m_help->setMode(*m_mode);
    m_help->raise();
    // The footer icon depends on the mode, and restyle is where it is drawn.
    restyle();
    ensureFocus();
}

void UniversalWindow::setShowHelp(bool show)
{
    m_showHelp = show;
    // The help and the key view have the same parent, so the geometry can be copied without
    // mapping coordinates.
    m_help->setGeometry(m_keyView->geometry());
    m_help->setVisible(show);
    if (show)
        m_help->raise();
}

void UniversalWindow::closeWindow()
{
    // A mode that refuses to close makes this do nothing, whether it came from the button, Ctrl+W
    // or Esc. It is the top-level window that closes, which may be an ancestor of this widget.
    if (m_mode && m_mode->canClose() && window())
        window()->close();
}

void UniversalWindow::ensureFocus()
{
    // Keys reach the mode only from inside the window.
    QWidget *focus = window()->focusWidget();
    // Focus already inside is left alone, so a field that a mode focused when it appeared keeps
    // it.
    if (!focus || !isAncestorOf(focus))
        m_keyView->setFocus(Qt::OtherFocusReason);
}

bool UniversalWindow::event(QEvent *event)
{
    // A tab key beats any shortcut of the window's menus (Ctrl+P is also
    // a menu command there).
    if (event->type() == QEvent::ShortcutOverride
        && (tabKeyMode(static_cast<QKeyEvent *>(event)) || isCloseKey(static_cast<QKeyEvent *>(event)))) {
        // Accepting the override makes Qt deliver the press as an ordinary key event instead of
        // firing a shortcut; keyPressEvent then does the work. The focused widget is offered the
        // override first and can claim the key for itself.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void UniversalWindow::keyPressEvent(QKeyEvent *event)
{
    if (const std::optional<WindowModeType> mode = tabKeyMode(event)) {
        m_coordinator->switchMode(*mode);
        event->accept();
        return;
    }
    // The keys the window's texts name: Ctrl+W and Esc close (Esc first
    // closes the help when it is open), ? opens and closes the help. They
    // come here only when nothing inside (the search field, the mode) took
    // them.
    if (isCloseKey(event)) {
        closeWindow();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (m_showHelp)
            setShowHelp(false);
        else
            closeWindow();
        event->accept();
        return;
    }
    // Compares the typed text, not the key code, since the key and modifiers that give a question
    // mark differ between keyboard layouts.
    if (event->text() == QLatin1String("?")) {
        setShowHelp(!m_showHelp);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool UniversalWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keyView && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        m_help->setGeometry(m_keyView->geometry());
    // The event is only observed, so the key view still handles its own resize or move.
    return QWidget::eventFilter(watched, event);
}

// Reapplies what does not follow the theme or font scale by itself: fills, tinted icons, label
// fonts and colours. Tabs are just asked to repaint.
void UniversalWindow::restyle()
{
    const QColor secondary = UniversalStyle::secondary(this);
    UniversalStyle::fill(m_header, UniversalStyle::controlBackground(this));
    UniversalStyle::fill(m_defaultFooter, UniversalStyle::controlBackground(this));
    UniversalStyle::fill(m_keyView, UniversalStyle::windowBackground(this));
    m_helpButton->setIcon(QIcon(UniversalStyle::symbol(QStringLiteral("questionmark.circle"), UniversalStyle::primary(this), 16, this)));
    m_closeButton->setIcon(QIcon(UniversalStyle::symbol(QStringLiteral("xmark.circle.fill"), secondary, 16, this)));
    if (m_mode)
        m_footerIcon->setPixmap(UniversalStyle::symbol(m_mode->icon(), secondary, 13, this));
    m_footerTitle->setFont(UniversalStyle::font(11));
    UniversalStyle::setLabelColor(m_footerTitle, secondary);
    m_footerHint->setFont(UniversalStyle::font(10));
    UniversalStyle::setLabelColor(m_footerHint, secondary);
    for (SymbolTabButton *tab : std::as_const(m_tabs))
        tab->update();
}

void UniversalWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Palette changes can arrive during construction. The footer hint is the last built of the
    // widgets restyle uses, so once it exists the others do too. Restyling sets palettes on
    // children only, so it does not trigger this branch again.
    if (event->type() == QEvent::PaletteChange && m_footerHint)
        restyle();
}

void UniversalWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs once the event loop is reached again, after the showing has finished. With the window
    // as context, the call is dropped if the window is deleted first.
    QTimer::singleShot(0, this, &UniversalWindow::ensureFocus);
}

#include "moc_UniversalWindow.cpp"
