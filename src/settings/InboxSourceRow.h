#pragma once

#include "data/inboxsources/InboxSource.h"

#include <QFrame>

#include <functional>

class QCheckBox;

// One inbox source in the Inbox Sources tab: a check box, the name and the
// subtitle, a tick while it is on, on a tint of the source's colour. A
// click anywhere on the row toggles it once, the box included.
class InboxSourceRow : public QFrame
{
    Q_OBJECT
public:
    InboxSourceRow(const InboxSource &source, std::function<void()> onToggle, QWidget *parent = nullptr);

    QCheckBox *checkBox() const { return m_check; }
    const InboxSource &source() const { return m_source; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    InboxSource m_source;
    std::function<void()> m_onToggle;
    QCheckBox *m_check = nullptr;
};
