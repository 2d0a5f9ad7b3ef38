#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

// One global hotkey: a key (X keysym), an exact set of modifier flags and the
// action it runs. The flags use the bit values below; any other modifier
// (Caps Lock, Num Lock, ...) takes no part in matching.
struct Hotkey
{
    static constexpr quint64 Shift = 0x20000;
    static constexpr quint64 Control = 0x40000;
    static constexpr quint64 Option = 0x80000;   // Alt
    static constexpr quint64 Command = 0x100000; // Super
    static constexpr quint64 Mask = Shift | Control | Option | Command;

    quint32 keysym = 0;
    quint64 modifiers = 0;
    QString name;
    std::function<void()> action;
    // The key codes the keysym sits on, resolved at registration.
    QList<quint8> keycodes;
    // The hotkey opens the capture window.
    bool opensCapture = false;
};
