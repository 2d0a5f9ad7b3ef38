#pragma once

#include "universal/WindowModeType.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class HelpOverlay;
class KeyHandlerView;
class QKeyEvent;
class QLabel;
class QToolButton;
class QVBoxLayout;
class SymbolTabButton;
class UniversalWindowCoordinator;
class WindowMode;

// The universal window: a header with one tab per mode and the help and
// close buttons, the current mode's content in the key view, a footer, and
// the keyboard-shortcut help over the content. Ctrl with a mode's letter
// (C, P, K, A, R, L) selects the mode while the window is active, except
// that Ctrl+C, Ctrl+A and Ctrl+K keep their editing meaning in the search
// field. Ctrl+W and Esc close the window and ? shows the help when nothing
// inside takes the key. A window starts on Capture with the help closed; each switch builds
// the new mode afresh.
class UniversalWindow : public QWidget
{
    Q_OBJECT

public:
    // `store` is the application's GTD store, which the search reads as the
    // sign that start-up is done.
    explicit UniversalWindow(QObject *store = nullptr, QWidget *parent = nullptr);
    ~UniversalWindow() override;

    UniversalWindowCoordinator *coordinator() const { return m_coordinator; }
    WindowMode *currentMode() const { return m_mode.get(); }
    QWidget *modeContent() const { return m_content; }
    KeyHandlerView *keyView() const { return m_keyView; }
    HelpOverlay *helpOverlay() const { return m_help; }
    bool showHelp() const { return m_showHelp; }
    void setShowHelp(bool show);

    // The mode value shown for a window mode: the search mode, or a
    // placeholder for the modes not built yet.
    static std::unique_ptr<WindowMode> makeMode(WindowModeType type, QObject *store);
    // The mode a key press selects (Ctrl and the mode's letter), if any.
    static std::optional<WindowModeType> tabKeyMode(const QKeyEvent *event);
    // Ctrl+W.
    static bool isCloseKey(const QKeyEvent *event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void showMode();
    void restyle();
    void closeWindow();
    void ensureFocus();

    QPointer<QObject> m_store;
    UniversalWindowCoordinator *m_coordinator = nullptr;
    std::unique_ptr<WindowMode> m_mode;
    bool m_showHelp = false;

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_header = nullptr;
    QHash<WindowModeType, SymbolTabButton *> m_tabs;
    QToolButton *m_helpButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    KeyHandlerView *m_keyView = nullptr;
    QVBoxLayout *m_keyLayout = nullptr;
    QWidget *m_content = nullptr;
    HelpOverlay *m_help = nullptr;
    QWidget *m_footerSlot = nullptr;
    QVBoxLayout *m_footerLayout = nullptr;
    QWidget *m_defaultFooter = nullptr;
    QWidget *m_customFooter = nullptr;
    QLabel *m_footerIcon = nullptr;
    QLabel *m_footerTitle = nullptr;
    QLabel *m_footerHint = nullptr;
    QList<QWidget *> m_dividers;
};
