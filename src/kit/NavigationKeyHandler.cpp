/*
 * Turns the key events of a list widget into navigation actions and menu requests. eventFilter
 * receives the events, handleKey drops those that belong to a text field or carry a command
 * modifier, and processKey maps the rest, keeping half-typed input in the NavigationState that
 * PendingKeysIndicator displays. wouldConsume answers the same question before the key press
 * arrives, so a key added to processKey has to be added there too. Screens that want
 * KeybindingAction values come in through withKeybindings, which wraps both callbacks.
 */
#include "kit/NavigationKeyHandler.h"

#include "kit/NavigationState.h"
#include "kit/PendingKeysIndicator.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

// The list must not be null. It is the parent of the handler and of the indicator, so deleting it
// deletes both. onNavigate has to hold a function, because processKey calls it without a test;
// onTriggerMenu may be empty.
NavigationKeyHandler::NavigationKeyHandler(QWidget *list, KeybindingContext context, NavigateHandler onNavigate,
                                           MenuTrigger onTriggerMenu)
    : QObject(list)
    , m_list(list)
    , m_context(context)
    , m_onNavigate(std::move(onNavigate))
    , m_onTriggerMenu(std::move(onTriggerMenu))
    , m_state(new NavigationState(this))
{
    setObjectName(QStringLiteral("navigationKeyHandler"));
    new PendingKeysIndicator(m_state, list);
    list->installEventFilter(this);
}

NavigationKeyHandler *NavigationKeyHandler::withKeybindings(QWidget *list, KeybindingContext context,
                                                            ActionHandler onAction)
{
    // Both lambdas hold their own copy of onAction and test it, so an empty handler is allowed
    // here while processKey still gets a callback it can call.
    auto navigate = [onAction](const NavigationAction &action) {
        if (onAction)
            onAction(keybindingAction(action));
    };
    auto trigger = [onAction] {
        if (onAction)
            onAction(KeybindingAction::plain(KeybindingAction::Kind::select));
    };
    return new NavigationKeyHandler(list, context, navigate, trigger);
}

KeybindingAction NavigationKeyHandler::keybindingAction(const NavigationAction &action)
{
    using N = NavigationAction::Kind;
    using K = KeybindingAction::Kind;
    // Only the moves pass on their count; the section jumps pass a direction instead, false for
    // previous and true for next.
    switch (action.kind) {
    case N::up:
        return KeybindingAction::moveUp(action.count);
    case N::down:
        return KeybindingAction::moveDown(action.count);
    case N::top:
        return KeybindingAction::plain(K::moveToTop);
    case N::bottom:
        return KeybindingAction::plain(K::moveToBottom);
    case N::previousSection:
        return KeybindingAction::moveToSection(false);
    case N::nextSection:
        return KeybindingAction::moveToSection(true);
    case N::search:
        return KeybindingAction::plain(K::search);
    case N::help:
        return KeybindingAction::plain(K::help);
    case N::refresh:
        return KeybindingAction::plain(K::refresh);
    }
    return KeybindingAction::plain(K::select);
}

bool NavigationKeyHandler::isTextInput(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

bool NavigationKeyHandler::focusAllowsKeys() const
{
    if (!m_list)
        return false;
    // A widget inside the list may have the focus too, but an editor opened in a row is a text
    // input and keeps its keys.
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || isTextInput(focus))
        return false;
    return focus == m_list || m_list->isAncestorOf(focus);
}

bool NavigationKeyHandler::hasCommandModifier(const QKeyEvent *event)
{
    // Shift is not tested, since G is typed with it, as are { and ? on many layouts.
    return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool NavigationKeyHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    // A window shortcut on a plain key must not take a key the list uses.
    if (event->type() == QEvent::ShortcutOverride && wouldConsume(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which then
        // reaches handleKey.
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool NavigationKeyHandler::wouldConsume(const QKeyEvent *event) const
{
    if (!focusAllowsKeys() || hasCommandModifier(event))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        break;
    }
    static const QString consumed = QStringLiteral("gjkG{}/?rR");
    const QString text = event->text();
    // isNumber covers the count digits and 0, which is why the string above holds none.
    return text.size() == 1 && (consumed.contains(text) || text.at(0).isNumber());
}

bool NavigationKeyHandler::handleKey(QKeyEvent *event)
{
    if (!focusAllowsKeys() || hasCommandModifier(event))
        return false;
    const int key = event->key();
    const bool special = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
                         || key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down;
    const QString characters = event->text();
    // A modifier pressed alone has no text. Stopping it here keeps it from the final reset in
    // processKey, so pressing Shift after typing 5 does not lose the count.
    if (!special && characters.isEmpty())
        return false;
    return processKey(characters, key);
}

bool NavigationKeyHandler::processKey(const QString &characters, int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_onTriggerMenu)
            m_onTriggerMenu();
        return true;
    case Qt::Key_Escape:
        m_state->reset();
        return true;
    // The arrow keys move by one whatever count is pending, and leave that count in place.
    case Qt::Key_Down:
        m_onNavigate(NavigationAction::down(1));
        return true;
    case Qt::Key_Up:
        m_onNavigate(NavigationAction::up(1));
        return true;
    default:
        break;
    }

    if (characters == QLatin1String("g")) {
        if (m_state->pendingKeys() == QLatin1String("g")) {
            m_state->reset();
            m_onNavigate(NavigationAction::plain(NavigationAction::Kind::top));
        } else {
            m_state->setPendingG();
        }
        return true;
    }
    // Another key after g ends the sequence and also clears a count typed before it: 5, g, j moves
    // down by 1, not by 5.
    if (m_state->pendingKeys() == QLatin1String("g"))
        m_state->reset();

    const QChar first = characters.isEmpty() ? QChar() : characters.at(0);
    if (first.isNumber() && first != QLatin1Char('0')) {
        m_state->appendCount(first);
        return true;
    }

    // The count has to be read before finish resets it. Typing 1, 2, j moves down by 12; j alone
    // moves by 1.
    const qint64 n = m_state->count().value_or(1);
    auto finish = [this](const NavigationAction &action) {
        // Resetting first means the callback runs with the state already idle and the indicator
        // hidden.
        m_state->reset();
        m_onNavigate(action);
        return true;
    };
    using Kind = NavigationAction::Kind;
    if (characters == QLatin1String("j"))
        return finish(NavigationAction::down(n));
    if (characters == QLatin1String("k"))
        return finish(NavigationAction::up(n));
    if (characters == QLatin1String("G"))
        return finish(NavigationAction::plain(Kind::bottom));
    if (characters == QLatin1String("0")) {
        // A 0 extends a count that has been started, so 1, 0, j moves by 10; with no count it
        // jumps to the top.
        if (m_state->count()) {
            m_state->appendCount(first);
            return true;
        }
        return finish(NavigationAction::plain(Kind::top));
    }
    if (characters == QLatin1String("{"))
        return finish(NavigationAction::plain(Kind::previousSection));
    if (characters == QLatin1String("}"))
        return finish(NavigationAction::plain(Kind::nextSection));
    if (characters == QLatin1String("/"))
        return finish(NavigationAction::plain(Kind::search));
    if (characters == QLatin1String("?"))
        return finish(NavigationAction::plain(Kind::help));
    if (characters == QLatin1String("r") || characters == QLatin1String("R"))
        return finish(NavigationAction::plain(Kind::refresh));
    // A key outside the map drops what was typed and is reported as not consumed, so the filter
    // passes it on to the list.
    m_state->reset();
    return false;
}

#include "moc_NavigationKeyHandler.cpp"
