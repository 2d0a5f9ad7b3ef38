#pragma once

#include <QString>
#include <Qt>

// A key-down event as a mode receives it: the characters the key produces
// without modifiers (empty when none), the hardware key code and the
// modifier keys held.
struct KeyEvent
{
    QString characters;
    quint16 keyCode = 0;
    Qt::KeyboardModifiers modifierFlags;
};
