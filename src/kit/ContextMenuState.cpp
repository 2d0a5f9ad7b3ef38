/*
 * Records the menu and emits changed once the fields are set; show emits on each call, hide only
 * if a menu was showing.
 */
#include "kit/ContextMenuState.h"

ContextMenuState::ContextMenuState(QObject *parent)
    : QObject(parent)
{
}

void ContextMenuState::show(const GTDContextMenuType &type, const MenuPosition &at)
{
    m_menuType = type;
    m_position = at;
    m_isShowing = true;
    Q_EMIT changed();
}

void ContextMenuState::hide()
{
    if (!m_isShowing)
        return;
    m_isShowing = false;
    Q_EMIT changed();
}

#include "moc_ContextMenuState.cpp"
