#pragma once

#include "kit/KeybindingAction.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class NavigationKeyHandler;
class QKeyEvent;

// The tasks screen's keys on top of the shared list navigation: "yy" and
// Ctrl+C yank, "p", "P" and Ctrl+V paste, "dd" deletes, Shift+Down /
// Shift+Up (and "J" / "K") extend the multi-selection from the cursor, "x"
// completes, "F" toggles focus, "A" archives, "e" and "i" edit, Escape drops
// a half-typed sequence and clears the multi-selection. A count typed
// first ("3yy", "5dd", "2J") is the navigation's count. Every other key goes
// to the navigation, so j/k, gg, G and the rest work whichever of the
// screen's lists has the focus.
//
// Repeated Shift+Down presses grow the range from the same cursor (one more
// task each time); moving the cursor starts a new range.
class TaskListKeys : public QObject
{
    Q_OBJECT
public:
    using ActionHandler = std::function<void(const KeybindingAction &)>;

    // `area` is the part of the screen whose focus the keys need (the
    // navigation's own widget); `navigation` gets what is not ours.
    TaskListKeys(QWidget *area, NavigationKeyHandler *navigation, ActionHandler onAction);

    // Watches the keys of a widget inside the area (a list that takes focus).
    void watch(QWidget *widget);
    // Whether a task is chosen for Tab to edit; without one Tab moves the
    // focus on as everywhere else.
    void setTaskChosen(std::function<bool()> chosen) { m_taskChosen = std::move(chosen); }
    // The cursor moved or the multi-selection was emptied: the next
    // Shift+arrow starts a new range.
    void resetRange() { m_rangeExtent = 0; }

    // The key map; true when the key was used. Only for keys that reach a
    // watched widget with the focus inside the area.
    bool processKey(const QString &text, int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool focusInArea() const;
    bool isOurs(const QKeyEvent *event) const;
    qint64 takeCount();
    void extendRange(qint64 direction);

    QPointer<QWidget> m_area;
    NavigationKeyHandler *m_navigation;
    ActionHandler m_onAction;
    std::function<bool()> m_taskChosen;
    QChar m_pendingOperator; // 'y' or 'd' after its first press
    QElapsedTimer m_pendingSince;
    qint64 m_rangeExtent = 0;
};
