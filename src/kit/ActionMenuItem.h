#pragma once

#include "kit/ActionMenuEntry.h"

#include <QAbstractButton>

// One row of an action menu: symbol, title, and the shortcut text at the
// right; red when destructive, highlighted when selected.
class ActionMenuItem : public QAbstractButton
{
    Q_OBJECT

public:
    ActionMenuItem(const ActionMenuEntry &entry, bool isSelected, QWidget *parent = nullptr);

    const ActionMenuEntry &entry() const { return m_entry; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected)
    {
        m_isSelected = selected;
        update();
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QFont shortcutFont() const;

    ActionMenuEntry m_entry;
    bool m_isSelected = false;
};
