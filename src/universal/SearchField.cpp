/*
 * Keeps three Ctrl keys for text editing and turns plain Up and Down into signals. An editing key
 * may come first as a ShortcutOverride, which event accepts, and then as the key press that
 * keyPressEvent carries out. Both ask isEditingKey, so a key that is claimed is also handled.
 */
#include "universal/SearchField.h"

#include <QKeyEvent>

namespace {
bool isEditingKey(const QKeyEvent *event)
{
    // The keypad flag is dropped before the comparison; Ctrl must then be the only modifier, so
    // Ctrl+Shift+C does not qualify.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier)
        return false;
    return event->key() == Qt::Key_C || event->key() == Qt::Key_A || event->key() == Qt::Key_K;
}
} // namespace

SearchField::SearchField(QWidget *parent)
    : QLineEdit(parent)
{
}

bool SearchField::event(QEvent *event)
{
    // Claiming the keys here keeps every shortcut of the window from them.
    if (event->type() == QEvent::ShortcutOverride && isEditingKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void SearchField::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        Q_EMIT(event->key() == Qt::Key_Down ? nextRequested() : previousRequested());
        event->accept();
        return;
    }
    if (!isEditingKey(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_C: copy(); break;
    case Qt::Key_A: selectAll(); break;
    case Qt::Key_K:
        // Delete from the cursor to the end of the text.
        setSelection(cursorPosition(), int(text().size()) - cursorPosition());
        // With the cursor at 3 of 10, seven characters are selected and deleted; at the end
        // nothing is.
        if (hasSelectedText())
            del();
        break;
    }
    event->accept();
}

#include "moc_SearchField.cpp"
