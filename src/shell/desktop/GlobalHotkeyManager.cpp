/*
 * Takes desktop-wide hotkeys by grabbing keys on the X server and runs an action when one is
 * pressed. registerHotkeys defines the keys, grabs each combination separately, releases grabs no
 * longer wanted and installs a native event filter. The filter turns a press on a root window back
 * into logical modifiers, looks for the matching hotkey and passes its action to the main thread.
 * The held grabs, the unavailable names and the registered flag are kept together and answer the
 * status queries. Without an X11 connection registration stops early.
 */
#include "shell/desktop/GlobalHotkeyManager.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "base/Logger.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

const QString kTag = QStringLiteral("[GlobalHotkey] ");

void hotkeyLog(const QString &text)
{
    Logger::log(kTag + text);
}

// Several lines as one log entry: joined by line feeds, each with the tag.
void logBlock(const QStringList &lines)
{
    // The tag is repeated on each line so that a search for it in the log finds the whole block.
    QStringList tagged;
    for (const QString &line : lines)
        tagged.append(kTag + line);
    Logger::log(tagged.join(QLatin1Char('\n')));
}

// What kind of session this is, for the line that says why no key can be
// grabbed: "wayland", "x11", "tty"... as the login manager set it, with Qt's
// platform plugin beside it.
QString sessionDescription()
{
    QString type = qEnvironmentVariable("XDG_SESSION_TYPE");
    // Falls back on WAYLAND_DISPLAY when the login manager left the type unset. A result could
    // read: session type "wayland", display platform "wayland".
    if (type.isEmpty())
        type = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? QStringLiteral("wayland") : QStringLiteral("unknown");
    const QString platform = qGuiApp ? QGuiApplication::platformName() : QStringLiteral("none");
    return QStringLiteral("session type \"%1\", display platform \"%2\"").arg(type, platform);
}

// Returns the connection Qt itself uses, so it must not be closed here. It is null without an
// application object or when Qt runs on a platform plugin other than xcb, and callers must test
// for that.
xcb_connection_t *x11Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

GlobalHotkeyManager &GlobalHotkeyManager::shared()
{
    // Not deleted, so the destructor does not run for this instance at exit; the X server drops a
    // client's grabs when its connection closes.
    static GlobalHotkeyManager *instance = new GlobalHotkeyManager;
    return *instance;
}

GlobalHotkeyManager::GlobalHotkeyManager(QObject *parent)
    : QObject(parent)
{
    NotificationCenter::instance().observe(
        QStringLiteral("permissionStateChanged"), this, [this](const Notification &notification) {
            const QVariant identifier = notification.userInfo.value(QStringLiteral("identifier"));
            // Other permissions post the same notification. One whose identifier is missing, is
            // not a string or names something else is ignored.
            if (identifier.typeId() != QMetaType::QString || identifier.toString() != QLatin1String("accessibility"))
                return;
            auto reRegister = [this] {
                hotkeyLog(QStringLiteral("Hotkey permission state changed - re-registering hotkeys"));
                registerHotkeys();
            };
            // Registers at once when already on the manager's thread and otherwise passes the work
            // to the main thread, because the grabs and the event filter belong there.
            if (QThread::currentThread() == thread())
                reRegister();
            else
                runOnMain(this, reRegister);
        });
}

GlobalHotkeyManager::~GlobalHotkeyManager()
{
    // Asks for the connection again because the application, and the connection with it, may
    // already be gone. The filter has to be removed too, or the application would go on calling a
    // destroyed object.
    if (m_x11 && !m_grabs.isEmpty() && x11Connection())
        m_x11->ungrab(m_grabs);
    removeFilter();
}

// Here the permission amounts to having an X11 connection; no prompt or setting is consulted.
bool GlobalHotkeyManager::isAccessibilityTrusted()
{
    return x11Connection() != nullptr;
}

QList<Hotkey> GlobalHotkeyManager::defineHotkeys()
{
    // The actions are copied into the hotkey list and handed on when a key is pressed, so they
    // hold a guarded pointer. If the manager is gone by the time one runs, it does nothing.
    QPointer<GlobalHotkeyManager> self(this);
    auto capture = [self] {
        if (self)
            self->openCaptureWindow();
    };
    auto universal = [self] {
        if (self)
            self->openUniversalWindow();
    };
    // The empty braces are the keycodes, which grabHotkeys fills in from the current keyboard
    // layout. The last value marks the hotkeys that open the capture window, and
    // grabbedCaptureKeys reports those. Names must be unique, because unavailable hotkeys are
    // tracked by name.
    return {
        Hotkey{XK_g, Hotkey::Command | Hotkey::Shift, QStringLiteral("Super+Shift+G"), capture, {}, true},
        Hotkey{XK_u, Hotkey::Command | Hotkey::Shift, QStringLiteral("Super+Shift+U"), universal, {}, false},
        Hotkey{XK_c, Hotkey::Control | Hotkey::Option, QStringLiteral("Ctrl+Alt+C"), capture, {}, true},
    };
}

// The signal follows even when grabHotkeys gave up early, so listeners should ask for the state
// again and not assume success.
void GlobalHotkeyManager::registerHotkeys()
{
    grabHotkeys();
    Q_EMIT grabsChanged();
}

void GlobalHotkeyManager::grabHotkeys()
{
    hotkeyLog(QStringLiteral("======== HOTKEY REGISTRATION START ========"));
    hotkeyLog(QStringLiteral("Step 1: Checking for an X11 session..."));

    xcb_connection_t *connection = x11Connection();
    if (!connection) {
        logBlock({QStringLiteral("✗ NO X11 SESSION (") + sessionDescription() + QLatin1Char(')'),
                  QStringLiteral("Global hotkeys need an X11 session: other sessions (Wayland) let no program take keys for the whole desktop"),
                  QString(),
                  QStringLiteral("TO FIX:"),
                  QStringLiteral("1. Log out and choose an X11 (Xorg) session at the login screen, e.g. \"GNOME on Xorg\""),
                  QStringLiteral("2. Start Tarsel again"),
                  QStringLiteral("Meanwhile Quick Capture is in the File menu (Ctrl+Shift+N), and a desktop shortcut that runs \"tarsel\" brings Tarsel forward")});
        return;
    }
    hotkeyLog(QStringLiteral("✓ X11 session: keys can be grabbed"));
    hotkeyLog(QStringLiteral("Step 2: Defining hotkeys..."));

    // Created on the first registration and kept for later ones, as the grabs in m_grabs still
    // have to be released through it.
    if (!m_x11)
        m_x11 = std::make_unique<X11KeyGrabs>(connection);
    // A fresh list has no keycodes, so a repeated registration looks them up again.
    m_hotkeys = defineHotkeys();
    hotkeyLog(QStringLiteral("Defined %1 hotkeys").arg(m_hotkeys.size()));
    for (const Hotkey &hotkey : std::as_const(m_hotkeys))
        hotkeyLog(QStringLiteral("  - ") + hotkey.name);

    hotkeyLog(QStringLiteral("Step 3: Grabbing the keys on the X server (key presses only)..."));

    // Each hotkey is grabbed on its own: a key combination another program
    // holds costs that one hotkey, and the others still work.
    QList<X11KeyGrabs::Grab> wanted;
    QStringList unavailable;
    QStringList reasons;
    // Loops by reference because the keycodes stored here are what nativeEventFilter compares
    // presses with.
    for (Hotkey &hotkey : m_hotkeys) {
        hotkey.keycodes = m_x11->keycodesFor(hotkey.keysym);
        QList<X11KeyGrabs::Grab> own;
        // A layout can have the same keysym on more than one key, so each keycode gets its own
        // grab with the same modifiers.
        for (quint8 keycode : std::as_const(hotkey.keycodes))
            own.append({keycode, xModifiers(hotkey.modifiers)});
        QString error;
        if (own.isEmpty())
            error = QStringLiteral("no key of this keyboard produces it");
        else if (!m_x11->grab(own, m_grabs, &error))
            error = QStringLiteral("another program holds it (") + error + QLatin1Char(')');
        // A non-empty error is the sign of failure for both cases above. The name goes to the list
        // used by queries and the reason to the summary in the log.
        if (!error.isEmpty()) {
            unavailable.append(hotkey.name);
            reasons.append(QStringLiteral("  • ") + hotkey.name + QStringLiteral(": ") + error);
            hotkeyLog(QStringLiteral("✗ %1 is not available: %2").arg(hotkey.name, error));
            continue;
        }
        // Reached only after a successful grab, so wanted holds just what the server granted.
        wanted.append(own);
    }
    // Returns before m_grabs, m_unavailable and m_isRegistered are assigned, so these keep the
    // values they had before the call.
    if (wanted.isEmpty()) {
        QStringList block{QStringLiteral("✗ NO HOTKEY COULD BE GRABBED"), QString(),
                          QStringLiteral("Every key combination is taken:")};
        block.append(reasons);
        block.append({QString(),
                      QStringLiteral("TO FIX:"),
                      QStringLiteral("1. Find the program that uses these keys: usually the desktop's keyboard shortcuts "
                                     "(Settings → Keyboard) or the window manager's key bindings"),
                      QStringLiteral("2. Free the keys there"),
                      QStringLiteral("3. Quit Tarsel (Ctrl+Q) and start it again")});
        logBlock(block);
        return;
    }

    // The new grabs are in place; release the earlier ones they do not cover,
    // so that only one set of grabs is ever held.
    QList<X11KeyGrabs::Grab> stale;
    // With G and U held and G and C now wanted, only U is stale. Releasing after grabbing means
    // that a key in both sets is at no moment free for another program to take.
    for (const X11KeyGrabs::Grab &g : std::as_const(m_grabs)) {
        if (!wanted.contains(g))
            stale.append(g);
    }
    m_x11->ungrab(stale);
    m_grabs = wanted;
    // Kept so that the filter can recognise presses from the grabs without asking for the roots on
    // each event.
    m_roots = m_x11->roots();
    m_unavailable = unavailable;
    hotkeyLog(QStringLiteral("✓ Keys grabbed"));
    hotkeyLog(QStringLiteral("Step 4: Listening for the grabbed keys..."));
    installFilter();
    m_isRegistered = true;

    QStringList done{QStringLiteral("======== REGISTRATION COMPLETE ========"),
                     QStringLiteral("✓ Key grabs ACTIVE and listening"),
                     QStringLiteral("✓ Registered hotkeys:")};
    QString first;
    for (const Hotkey &hotkey : std::as_const(m_hotkeys)) {
        // Leaves out the hotkeys that failed. The first one that worked is offered as the key to
        // try, and there is one because wanted was not empty.
        if (m_unavailable.contains(hotkey.name))
            continue;
        done.append(QStringLiteral("    • ") + hotkey.name);
        if (first.isEmpty())
            first = hotkey.name;
    }
    // Each reason starts with two spaces, a bullet and a space. Dropping three characters leaves
    // the last space, which gives "✗ Not registered: Super+Shift+G: ..." with normal spacing.
    for (const QString &reason : std::as_const(reasons))
        done.append(QStringLiteral("✗ Not registered:") + reason.mid(3));
    done.append(QStringLiteral("======================================"));
    done.append(QStringLiteral("Try pressing %1 now...").arg(first));
    logBlock(done);
}

// Forgets the grabs even if the connection has gone, since there is then no server left to ask.
// m_x11 and the hotkey list stay, so registering again works.
void GlobalHotkeyManager::unregisterHotkeys()
{
    if (!m_grabs.isEmpty()) {
        if (m_x11 && x11Connection())
            m_x11->ungrab(m_grabs);
        m_grabs.clear();
    }
    removeFilter();
    m_isRegistered = false;
    m_unavailable.clear();
    hotkeyLog(QStringLiteral("Unregistered hotkeys"));
    Q_EMIT grabsChanged();
}

// Lists the capture hotkeys that work right now, for telling the user what to press. If Ctrl+Alt+C
// is taken by another program, the result is Super+Shift+G alone; before registration it is empty.
QStringList GlobalHotkeyManager::grabbedCaptureKeys() const
{
    QStringList keys;
    if (!m_isRegistered || m_grabs.isEmpty())
        return keys;
    for (const Hotkey &hotkey : m_hotkeys)
        if (hotkey.opensCapture && !m_unavailable.contains(hotkey.name))
            keys.append(hotkey.name);
    return keys;
}

QString GlobalHotkeyManager::getStatus() const
{
    if (m_isRegistered && !m_grabs.isEmpty())
        return QStringLiteral("REGISTERED & ACTIVE");
    if (m_isRegistered)
        return QStringLiteral("REGISTERED BUT NO KEY GRABS");
    return QStringLiteral("NOT REGISTERED");
}

void GlobalHotkeyManager::setDebugMode(bool enabled)
{
    m_debugMode = enabled;
}

void GlobalHotkeyManager::setCaptureWindowOpener(std::function<void()> opener)
{
    // Replaces an earlier opener. It is called on the main thread when a capture hotkey is
    // pressed, so whatever it captures must live that long.
    m_captureOpener = std::move(opener);
}

// Used for the debug line. Control with Option gives "Ctrl+Alt", and no known bit gives "None".
QString GlobalHotkeyManager::formatModifiers(quint64 flags)
{
    QStringList names;
    if (flags & Hotkey::Command)
        names.append(QStringLiteral("Super"));
    if (flags & Hotkey::Shift)
        names.append(QStringLiteral("Shift"));
    if (flags & Hotkey::Control)
        names.append(QStringLiteral("Ctrl"));
    if (flags & Hotkey::Option)
        names.append(QStringLiteral("Alt"));
    return names.isEmpty() ? QStringLiteral("None") : names.join(QLatin1Char('+'));
}

QString GlobalHotkeyManager::keyDescription(const Hotkey &hotkey)
{
    // The keys as a Linux keyboard names them: Command is Super, Option is Alt.
    QStringList keys;
    if (hotkey.modifiers & Hotkey::Command)
        keys.append(QStringLiteral("Super"));
    if (hotkey.modifiers & Hotkey::Control)
        keys.append(QStringLiteral("Ctrl"));
    if (hotkey.modifiers & Hotkey::Option)
        keys.append(QStringLiteral("Alt"));
    if (hotkey.modifiers & Hotkey::Shift)
        keys.append(QStringLiteral("Shift"));
    // Keysyms of Latin-1 characters equal their character codes, so XK_g (0x67) becomes "g" and
    // then "G". Keys outside that range, such as the function keys, would need a name of their own
    // here.
    keys.append(QString(QChar(char16_t(hotkey.keysym))).toUpper());
    return keys.join(QLatin1Char('+'));
}

// Translates the logical flags into the mask a grab needs. Alt and Super have no fixed bit in X,
// as the keymap decides which modifier they use, so the masks come from m_x11, which must exist
// before this is called.
quint16 GlobalHotkeyManager::xModifiers(quint64 flags) const
{
    const X11KeyGrabs::ModifierMasks masks = m_x11->modifierMasks();
    quint16 result = 0;
    if (flags & Hotkey::Shift)
        result |= masks.shift;
    if (flags & Hotkey::Control)
        result |= masks.control;
    if (flags & Hotkey::Option)
        result |= masks.alt;
    if (flags & Hotkey::Command)
        result |= masks.super;
    return result;
}

// The reverse of xModifiers, for the state in a key event. Bits outside the four masks, such as
// Caps Lock, are dropped, so a hotkey still matches while that lock is on.
quint64 GlobalHotkeyManager::logicalModifiers(quint16 state) const
{
    const X11KeyGrabs::ModifierMasks masks = m_x11->modifierMasks();
    quint64 flags = 0;
    if (state & masks.shift)
        flags |= Hotkey::Shift;
    if (state & masks.control)
        flags |= Hotkey::Control;
    if (state & masks.alt)
        flags |= Hotkey::Option;
    if (state & masks.super)
        flags |= Hotkey::Command;
    return flags;
}

bool GlobalHotkeyManager::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // The event type is tested before the cast because message points to an xcb event only for
    // that type. m_x11 is needed for the modifier masks further down.
    if (!m_isRegistered || !m_x11 || eventType != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit of response_type marks an event sent by another client; masking it off leaves
    // the event type.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    // Only the presses of our grabs: those are reported on a root window.
    if (!m_roots.contains(press->event))
        return false;

    const quint64 flags = logicalModifiers(press->state) & Hotkey::Mask;
    if (m_debugMode) {
        hotkeyLog(QStringLiteral("🔑 Key event: keyCode=%1, modifiers=%2 (0x%3)")
                    .arg(press->detail)
                    .arg(formatModifiers(flags))
                    .arg(QString::number(flags, 16).toUpper()));
    }
    for (const Hotkey &hotkey : std::as_const(m_hotkeys)) {
        // The modifiers must be equal, not merely included: Super+Shift+G with Ctrl held as well
        // does not match. Comparing keycodes lets either key match when two produce the same
        // symbol.
        if (hotkey.modifiers == flags && hotkey.keycodes.contains(press->detail)) {
            hotkeyLog(QStringLiteral("🔥 HOTKEY MATCHED: ") + hotkey.name);
            runOnMain(this, hotkey.action);
            // True ends the handling of this event, so Qt does not also deliver it as an ordinary
            // key press. Presses that match no hotkey return false and continue on their way.
            return true;
        }
    }
    return false;
}

void GlobalHotkeyManager::openCaptureWindow()
{
    hotkeyLog(QStringLiteral("📝 Opening capture window..."));
    runOnMain(this, [this] {
        // Tested when the action runs, so an opener set after registration is still used; with
        // none set, the press is just logged.
        if (m_captureOpener)
            m_captureOpener();
        else
            hotkeyLog(QStringLiteral("✗ Could not get AppDelegate"));
    });
}

void GlobalHotkeyManager::openUniversalWindow()
{
    hotkeyLog(QStringLiteral("🪟 Opening universal window..."));
    // Goes out as a notification, so this class needs no opener for that window; an observer of
    // the name has to do the opening.
    runOnMain(this, [] { NotificationCenter::instance().post(QStringLiteral("openUniversalWindow")); });
}

void GlobalHotkeyManager::installFilter()
{
    // The flag keeps repeated registrations from adding the filter again. Without an application
    // object nothing is installed and the flag stays false, so a later registration can still do
    // it.
    if (m_filterInstalled || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_filterInstalled = true;
}

void GlobalHotkeyManager::removeFilter()
{
    if (!m_filterInstalled)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // Cleared even when the application is already gone, so the flag does not claim a filter that
    // no longer exists.
    m_filterInstalled = false;
}

#include "moc_GlobalHotkeyManager.cpp"
