/*
 * Turns key presses in the task area into KeybindingAction values for a callback, and passes keys
 * it has no use for to the shared navigation. A key can reach eventFilter twice: as a
 * ShortcutOverride, where it is claimed from the window's shortcuts, then as a KeyPress, which
 * runs through processKey. Typed counts live in the navigation's state and are read and cleared
 * there, while the half-typed operator and the range extent are kept here.
 */
#include "tasks/TaskListKeys.h"

#include "kit/NavigationKeyHandler.h"
#include "kit/NavigationState.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The keys of the navigation itself that a window shortcut must not take
// while a list has the focus.
const QString kTaskListNavigationKeys = QStringLiteral("gjkG{}/?rR0123456789");
// Each letter here has a branch in processKey; one handled there but missing here could be taken
// by a window shortcut first.
const QString kTaskListOwnKeys = QStringLiteral("ydpPJKxFAei");

bool taskListIsTextInput(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

} // namespace

// Installs no filter itself, so nothing arrives until watch() is called. The navigation is held as
// a plain pointer and must outlive the key handling; onAction is called unchecked and must be
// callable.
TaskListKeys::TaskListKeys(QWidget *area, NavigationKeyHandler *navigation, ActionHandler onAction)
    : QObject(area)
    , m_area(area)
    , m_navigation(navigation)
    , m_onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("taskListKeys"));
}

void TaskListKeys::watch(QWidget *widget)
{
    // Qt runs the most recently installed filter first, so the order of installation decides who
    // sees a key first.
    widget->installEventFilter(this);
}

bool TaskListKeys::focusInArea() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!m_area || !focus || taskListIsTextInput(focus))
        return false;
    // isAncestorOf is false for the widget itself, hence the separate comparison, and it stops at
    // window boundaries, so a dialog opened from the area does not count.
    return focus == m_area || m_area->isAncestorOf(focus);
}

bool TaskListKeys::isOurs(const QKeyEvent *event) const
{
    // Shift is masked out because the text already carries the case ("P" or "p"), and the keypad
    // flag so that keypad digits still count.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier)
        return event->key() == Qt::Key_C || event->key() == Qt::Key_V;
    if (mods != Qt::NoModifier)
        return false;
    if ((event->modifiers() & Qt::ShiftModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))
        return true;
    if (event->key() == Qt::Key_Escape)
        return true;
    const QString text = event->text();
    // The size test comes first because contains() is true for an empty string, which would claim
    // every key without text.
    return text.size() == 1 && (kTaskListOwnKeys.contains(text) || kTaskListNavigationKeys.contains(text));
}

bool TaskListKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (focusInArea() && isOurs(key)) {
            // Accepting makes Qt send the key on as a normal KeyPress instead of firing a
            // shortcut; no action runs yet.
            key->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !focusInArea())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (processKey(key->text(), key->key(), key->modifiers()))
        return true;
    // The navigation watches the area itself; a list inside it would take
    // the key for its own type-ahead and never pass it on, so hand it over.
    if (watched != m_area && m_navigation
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const int k = key->key();
        // These are handed over even when their text is empty, as it is for the arrows.
        const bool special = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space || k == Qt::Key_Escape
                             || k == Qt::Key_Up || k == Qt::Key_Down;
        if ((special || !key->text().isEmpty()) && m_navigation->processKey(key->text(), k))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

qint64 TaskListKeys::takeCount()
{
    if (!m_navigation)
        return 1;
    // Read before the reset, which clears it. No count, or a count of 0, gives 1.
    const qint64 count = m_navigation->state().count().value_or(1);
    m_navigation->state().reset();
    return qMax<qint64>(1, count);
}

void TaskListKeys::extendRange(qint64 direction)
{
    // The action carries the whole signed extent, not the step: Shift+Down then "3J" sends 1 then
    // 4, and a following "K" sends 3.
    m_rangeExtent += direction * takeCount();
    m_onAction(KeybindingAction{KeybindingAction::Kind::selectRange, m_rangeExtent, false});
}

bool TaskListKeys::processKey(const QString &text, int key, Qt::KeyboardModifiers modifiers)
{
    using K = KeybindingAction::Kind;
    const Qt::KeyboardModifiers mods = modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QChar pending = m_pendingOperator;
    // An operator waits one second for its second press, like a count.
    const bool pendingLive = !pending.isNull() && m_pendingSince.isValid() && m_pendingSince.elapsed() <= 1000;
    // Cleared on every call, so any key between two presses breaks the pair: in "y3y" the second
    // "y" only starts a new wait.
    m_pendingOperator = QChar();

    if (mods == Qt::ControlModifier) {
        if (key == Qt::Key_C) {
            m_onAction(KeybindingAction{K::yank, 1, false});
            return true;
        }
        if (key == Qt::Key_V) {
            m_onAction(KeybindingAction{K::paste, 0, false});
            return true;
        }
        return false;
    }
    if (mods != Qt::NoModifier)
        return false;
    if ((modifiers & Qt::ShiftModifier) && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        extendRange(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    // Escape drops a half-typed sequence and clears the multi-selection (the
    // navigation would take it for the sequence alone, before any window
    // shortcut saw it).
    if (key == Qt::Key_Escape) {
        if (m_navigation)
            m_navigation->state().reset();
        m_onAction(KeybindingAction::plain(K::clearSelection));
        return true;
    }
    // Tab edits the chosen task while the list has the keys (anywhere else,
    // or with no task chosen, it moves the focus as usual).
    if (key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier)) {
        // With no check set, Tab edits as if a task were chosen.
        if (m_taskChosen && !m_taskChosen())
            return false;
        if (m_navigation)
            m_navigation->state().reset();
        m_onAction(KeybindingAction::plain(K::edit));
        return true;
    }
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    if (c == QLatin1Char('y') || c == QLatin1Char('d')) {
        if (pendingLive && pending == c) {
            const qint64 count = takeCount();
            m_onAction(KeybindingAction{c == QLatin1Char('y') ? K::yank : K::delete_, count, false});
        } else {
            // A different or late letter replaces the waiting one, so "ydd" deletes. The
            // navigation's count is left alone here, which lets "3yy" still find its 3.
            m_pendingOperator = c;
            m_pendingSince.start();
        }
        return true;
    }
    if (c == QLatin1Char('J') || c == QLatin1Char('K')) {
        extendRange(c == QLatin1Char('J') ? 1 : -1);
        return true;
    }
    K plain;
    switch (c.unicode()) {
    case 'p':
    case 'P':
        if (m_navigation)
            m_navigation->state().reset();
        m_onAction(KeybindingAction{K::paste, 0, c == QLatin1Char('P')});
        return true;
    case 'x':
        plain = K::complete;
        break;
    case 'F':
        plain = K::toggleFocus;
        break;
    case 'A':
        plain = K::archive;
        break;
    case 'e':
    case 'i':
        plain = K::edit;
        break;
    default:
        // Digits and motions such as "j" end here with the navigation's state untouched, ready to
        // be handed over.
        return false;
    }
    // Drops a typed count, so the 3 of "3x" does not carry over to the next motion.
    if (m_navigation)
        m_navigation->state().reset();
    m_onAction(KeybindingAction::plain(plain));
    return true;
}

#include "moc_TaskListKeys.cpp"
