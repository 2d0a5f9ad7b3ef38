#pragma once

#include "shell/desktop/Hotkey.h"
#include "shell/desktop/X11KeyGrabs.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

// The three system-wide hotkeys: Super+Shift+G and Ctrl+Alt+C open the
// capture window, Super+Shift+U asks for the universal window. They are
// passive key grabs on the X root window(s) of Qt's own X connection; the
// grabbed presses reach the application through a native event filter and
// never reach the window that has the focus. Without an X11 session (Wayland,
// offscreen) the hotkeys report themselves unavailable.
//
// All members are used on the main thread.
class GlobalHotkeyManager : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // The process-wide manager, created on first use and never destroyed.
    static GlobalHotkeyManager &shared();

    // A separate manager (tests); the application uses shared().
    explicit GlobalHotkeyManager(QObject *parent = nullptr);
    ~GlobalHotkeyManager() override;

    void registerHotkeys();
    void unregisterHotkeys();
    // "REGISTERED & ACTIVE", "REGISTERED BUT NO KEY GRABS" or "NOT REGISTERED".
    QString getStatus() const;
    void setDebugMode(bool enabled);

    bool isRegistered() const { return m_isRegistered; }
    // The hotkeys the last registration could not grab (another program
    // holds them), by name; the others work.
    QStringList unavailableHotkeys() const { return m_unavailable; }
    // "Super+Shift+G": the keys of a hotkey as a Linux keyboard names them.
    static QString keyDescription(const Hotkey &hotkey);
    bool holdsGrabs() const { return !m_grabs.isEmpty(); }
    // The keys of the capture hotkeys held now ("Super+Shift+G"), in their
    // order; none before a registration that grabbed them.
    QStringList grabbedCaptureKeys() const;
    QList<Hotkey> hotkeys() const { return m_hotkeys; }

    // How a capture hotkey opens the capture window; the window factory
    // plugs its opener in here. Without one, the press only logs that no
    // opener is there.
    void setCaptureWindowOpener(std::function<void()> opener);
    bool hasCaptureWindowOpener() const { return bool(m_captureOpener); }

    // Global key grabs work: the application runs on an X11 session.
    static bool isAccessibilityTrusted();
    // "Super+Shift+Ctrl+Alt" order of the set flags, or "None".
    static QString formatModifiers(quint64 flags);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // After each registration and unregistration, whatever it grabbed.
    void grabsChanged();

private:
    void grabHotkeys();
    void openCaptureWindow();
    void openUniversalWindow();
    QList<Hotkey> defineHotkeys();
    quint16 xModifiers(quint64 flags) const;
    quint64 logicalModifiers(quint16 state) const;
    void installFilter();
    void removeFilter();

    QList<Hotkey> m_hotkeys;
    bool m_isRegistered = false;
    bool m_debugMode = false;
    bool m_filterInstalled = false;
    std::unique_ptr<X11KeyGrabs> m_x11;
    QList<X11KeyGrabs::Grab> m_grabs;
    QList<quint32> m_roots;
    QStringList m_unavailable;
    std::function<void()> m_captureOpener;
};
