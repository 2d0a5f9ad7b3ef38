#pragma once

#include "data/GTDTaskModel.h"

#include <QFrame>

#include <functional>

class QLabel;
class ElidedLabel;
class QToolButton;

// One task under an expanded project of the delegate detail: its state
// symbol, its title on one line, a mark-done button (not for DONE tasks) and
// a menu with Edit and Reschedule. A double click edits it.
class DelegateTaskRowInline : public QFrame
{
    Q_OBJECT
public:
    DelegateTaskRowInline(const GTDTaskModel &task, std::function<void()> onDone, std::function<void()> onEdit,
                          std::function<void()> onReschedule, QWidget *parent = nullptr);

    const GTDTaskModel &task() const { return m_task; }
    QString stateIcon() const;
    QToolButton *doneButton() const { return m_done; }
    QToolButton *menuButton() const { return m_menu; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    GTDTaskModel m_task;
    std::function<void()> m_onDone;
    std::function<void()> m_onEdit;
    std::function<void()> m_onReschedule;
    ElidedLabel *m_title = nullptr;
    QToolButton *m_done = nullptr;
    QToolButton *m_menu = nullptr;
};
