#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

struct xcb_connection_t;

// Passive key grabs on every root window of one X connection. Each grab is
// taken four times, with and without Caps Lock and Num Lock, so a hotkey
// fires whatever state those locks are in.
class X11KeyGrabs
{
public:
    struct Grab
    {
        quint8 keycode = 0;
        quint16 modifiers = 0;   // X modifier mask, locks not included
        bool operator==(const Grab &other) const = default;
    };

    // The X modifier masks behind the logical modifiers of this keyboard.
    struct ModifierMasks
    {
        quint16 shift = 0;
        quint16 control = 0;
        quint16 alt = 0;
        quint16 super = 0;
        quint16 numLock = 0;
        quint16 capsLock = 0;
    };

    explicit X11KeyGrabs(xcb_connection_t *connection);

    ModifierMasks modifierMasks() const;
    // The key codes that produce `keysym` on this keyboard.
    QList<quint8> keycodesFor(quint32 keysym) const;
    QList<quint32> roots() const;

    // Grabs every entry of `grabs` that `held` does not hold yet. On a
    // refusal (another client holds the key) the grabs taken by this call
    // are released again, `*error` names the refused key and false returns.
    bool grab(const QList<Grab> &grabs, const QList<Grab> &held, QString *error);
    void ungrab(const QList<Grab> &grabs);

private:
    QList<quint16> lockVariants() const;

    xcb_connection_t *m_connection;
    ModifierMasks m_masks;
};
