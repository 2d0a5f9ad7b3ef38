#pragma once

#include "kit/KeybindingAction.h"
#include "kit/KeybindingContext.h"
#include "kit/NavigationAction.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class NavigationState;
class QKeyEvent;

// Keyboard navigation of a list in the manner of vim: j/k and the arrow keys
// move (a typed count repeats j or k), gg and 0 go to the top and G to the
// bottom, { and } move between sections, / asks for search, ? for help, r for
// a reload, Return and Space for the selection's action menu, Escape drops a
// half-typed sequence. One fixed key map whatever scheme the user chose.
//
// The handler watches the keys delivered to the list itself (and to widgets
// inside it), so it acts only while the focus is in the list of its own
// window; a text field, Ctrl, Alt and Meta always get their keys untouched.
class NavigationKeyHandler : public QObject
{
    Q_OBJECT

public:
    using NavigateHandler = std::function<void(const NavigationAction &)>;
    using MenuTrigger = std::function<void()>;
    using ActionHandler = std::function<void(const KeybindingAction &)>;

    NavigationKeyHandler(QWidget *list, KeybindingContext context, NavigateHandler onNavigate,
                         MenuTrigger onTriggerMenu);

    // Installs the navigation on a list; the screen receives the list
    // actions (Return and Space as select). The handler lives as long as the
    // list.
    static NavigationKeyHandler *withKeybindings(QWidget *list, KeybindingContext context, ActionHandler onAction);
    static KeybindingAction keybindingAction(const NavigationAction &action);

    KeybindingContext context() const { return m_context; }
    NavigationState &state() const { return *m_state; }

    // The key map; true when the key was consumed.
    bool processKey(const QString &characters, int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool focusAllowsKeys() const;
    static bool isTextInput(const QWidget *widget);
    static bool hasCommandModifier(const QKeyEvent *event);
    bool handleKey(QKeyEvent *event);
    bool wouldConsume(const QKeyEvent *event) const;

    QPointer<QWidget> m_list;
    KeybindingContext m_context;
    NavigateHandler m_onNavigate;
    MenuTrigger m_onTriggerMenu;
    NavigationState *m_state = nullptr;
};
