/*
 * Turns Qt key presses into KeyEvent values and offers them to the current mode. keyPressEvent
 * checks its guards first, then converts the event and asks the mode. When a guard fails or the
 * mode answers false, the base class gets the event and ignores it, so it travels on to the parent
 * widget.
 */
#include "universal/KeyHandlerView.h"

#include "universal/UniversalWindowCoordinator.h"
#include "universal/WindowMode.h"

#include <QKeyEvent>

KeyHandlerView::KeyHandlerView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("keyHandlerView"));
    setFocusPolicy(Qt::ClickFocus);
}

KeyEvent KeyHandlerView::keyEventFrom(const QKeyEvent *event)
{
    KeyEvent key;
    const int code = event->key();
    const bool shifted = event->modifiers() & Qt::ShiftModifier;
    if (code >= Qt::Key_A && code <= Qt::Key_Z) {
        // The letter itself, whatever Ctrl or Alt make of it.
        const QChar letter(char16_t(u'a' + (code - Qt::Key_A)));
        // Only Shift decides the case: Key_C gives "c" even with Caps Lock on, and "C" with Shift
        // held.
        key.characters = shifted ? letter.toUpper() : letter;
    } else if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        key.characters = QStringLiteral("\r");
    } else if (code == Qt::Key_Escape) {
        key.characters = QStringLiteral("\x1b");
    } else {
        key.characters = event->text();
    }
    key.keyCode = quint16(event->nativeScanCode());
    key.modifierFlags = event->modifiers();
    return key;
}

void KeyHandlerView::keyPressEvent(QKeyEvent *event)
{
    if (!m_coordinator || !m_coordinator->keyboardHandlerActive() || !m_mode
        || (m_isWindowKey && m_isWindowKey(event))) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_mode->onKeyPress(keyEventFrom(event))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

#include "moc_KeyHandlerView.cpp"
