/*
 * Takes and releases key grabs through xcb on a connection that the caller owns and must keep
 * open. The constructor works out once which X modifier bits stand for Alt, Super and Num Lock.
 * grab() and ungrab() both expand an entry over all root windows and lock variants, and they must
 * expand it the same way, or some grabs would stay behind after a release.
 */
#include "shell/desktop/X11KeyGrabs.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

// Lets a unique_ptr free the symbol table on each return path, the early ones included.
struct KeySymbolsDeleter
{
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter>;

} // namespace

// Fills in usual masks first and then replaces those the server's modifier map settles. Shift,
// Control and Caps Lock keep their fixed bits. If the map or the symbol table cannot be had, the
// usual values simply remain.
X11KeyGrabs::X11KeyGrabs(xcb_connection_t *connection)
    : m_connection(connection)
{
    // Usual layout of a PC keyboard, used where the server's modifier map
    // does not say otherwise.
    m_masks.shift = XCB_MOD_MASK_SHIFT;
    m_masks.control = XCB_MOD_MASK_CONTROL;
    m_masks.capsLock = XCB_MOD_MASK_LOCK;
    m_masks.alt = XCB_MOD_MASK_1;
    m_masks.numLock = XCB_MOD_MASK_2;
    m_masks.super = XCB_MOD_MASK_4;

    KeySymbols symbols(xcb_key_symbols_alloc(m_connection));
    const xcb_get_modifier_mapping_cookie_t cookie = xcb_get_modifier_mapping(m_connection);
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_modifier_mapping_reply(m_connection, cookie, nullptr), &std::free);
    if (!reply || !symbols)
        return;

    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    bool foundAlt = false, foundSuper = false, foundNumLock = false;
    // Mod1 to Mod5 are the modifier rows 3 to 7.
    for (int row = 3; row < 8; ++row) {
        // The row number is the bit number: row 3 gives 0x08 (Mod1) and row 6 gives 0x40 (Mod4).
        const quint16 mask = quint16(1u << row);
        for (int i = 0; i < perModifier; ++i) {
            // The map is one flat array with perModifier slots for each row, so with 4 slots row 6
            // starts at index 24. Unused slots hold 0.
            const xcb_keycode_t code = codes[row * perModifier + i];
            if (code == 0)
                continue;
            // A key can carry a modifier symbol in a column other than the first, so four are
            // tried. The found flags make the lowest matching row win.
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols.get(), code, column);
                if (sym == XK_Num_Lock && !foundNumLock) {
                    m_masks.numLock = mask;
                    foundNumLock = true;
                } else if ((sym == XK_Super_L || sym == XK_Super_R) && !foundSuper) {
                    m_masks.super = mask;
                    foundSuper = true;
                } else if ((sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L) && !foundAlt) {
                    m_masks.alt = mask;
                    foundAlt = true;
                }
            }
        }
    }
}

X11KeyGrabs::ModifierMasks X11KeyGrabs::modifierMasks() const
{
    return m_masks;
}

// Builds a new symbol table on each call. The result is empty when the table cannot be allocated
// or no key carries the keysym.
QList<quint8> X11KeyGrabs::keycodesFor(quint32 keysym) const
{
    QList<quint8> result;
    KeySymbols symbols(xcb_key_symbols_alloc(m_connection));
    if (!symbols)
        return result;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols.get(), keysym);
    if (!codes)
        return result;
    // xcb ends the array with XCB_NO_SYMBOL and leaves freeing it to the caller.
    for (xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code) {
        if (!result.contains(*code))
            result.append(*code);
    }
    std::free(codes);
    return result;
}

QList<quint32> X11KeyGrabs::roots() const
{
    QList<quint32> result;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
         xcb_screen_next(&it))
        result.append(it.data->root);
    return result;
}

// With Caps Lock at 0x02 and Num Lock at 0x10 this gives 0, 0x02, 0x10 and 0x12. An X grab matches
// the modifier state exactly, so each lock state needs its own grab.
QList<quint16> X11KeyGrabs::lockVariants() const
{
    QList<quint16> variants{0, m_masks.capsLock};
    if (m_masks.numLock != 0 && m_masks.numLock != m_masks.capsLock) {
        variants.append(m_masks.numLock);
        variants.append(quint16(m_masks.numLock | m_masks.capsLock));
    }
    return variants;
}

// Sends all requests first and collects the answers afterwards, rather than waiting for the server
// after each one. Either all new entries end up grabbed or none of them do.
bool X11KeyGrabs::grab(const QList<Grab> &grabs, const QList<Grab> &held, QString *error)
{
    struct Pending
    {
        Grab grab;
        xcb_void_cookie_t cookie;
    };
    QList<Grab> taken;
    QList<Pending> pending;
    const QList<quint32> rootWindows = roots();
    const QList<quint16> variants = lockVariants();
    for (const Grab &g : grabs) {
        // Entries in `held` must stay out of `taken`, because the rollback below would otherwise
        // release grabs from an earlier call.
        if (held.contains(g) || taken.contains(g))
            continue;
        taken.append(g);
        for (quint32 root : rootWindows) {
            for (quint16 lock : variants) {
                // Events of a grab are always reported on the root window
                // (owner_events off), where the native filter looks for them.
                pending.append({g, xcb_grab_key_checked(m_connection, 0, root, quint16(g.modifiers | lock),
                                                        g.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
            }
        }
    }
    bool ok = true;
    // The loop goes on after a refusal so that every checked request has its answer collected and
    // its error freed. `*error` describes the first refusal only and is left alone on success.
    for (const Pending &p : pending) {
        if (xcb_generic_error_t *e = xcb_request_check(m_connection, p.cookie)) {
            if (ok && error) {
                *error = QStringLiteral("key code %1 with modifiers 0x%2 refused (X error %3)")
                             .arg(p.grab.keycode)
                             .arg(p.grab.modifiers, 0, 16)
                             .arg(int(e->error_code));
            }
            ok = false;
            std::free(e);
        }
    }
    // This also ungrabs variants that were refused, which has no effect on another client's grab.
    if (!ok)
        ungrab(taken);
    xcb_flush(m_connection);
    return ok;
}

void X11KeyGrabs::ungrab(const QList<Grab> &grabs)
{
    const QList<quint32> rootWindows = roots();
    const QList<quint16> variants = lockVariants();
    for (const Grab &g : grabs) {
        for (quint32 root : rootWindows) {
            for (quint16 lock : variants)
                xcb_ungrab_key(m_connection, g.keycode, root, quint16(g.modifiers | lock));
        }
    }
    // xcb buffers requests, so without the flush the keys could stay grabbed until something else
    // is sent.
    xcb_flush(m_connection);
}
