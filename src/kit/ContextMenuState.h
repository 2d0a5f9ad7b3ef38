#pragma once

#include "kit/GTDContextMenuType.h"
#include "kit/MenuPosition.h"

#include <QObject>

#include <optional>

// An open menu and where it opened: shown for a record at a point, then
// hidden. Hiding keeps the record and the point.
class ContextMenuState : public QObject
{
    Q_OBJECT

public:
    explicit ContextMenuState(QObject *parent = nullptr);

    bool isShowing() const { return m_isShowing; }
    MenuPosition position() const { return m_position; }
    const std::optional<GTDContextMenuType> &menuType() const { return m_menuType; }

    void show(const GTDContextMenuType &type, const MenuPosition &at);
    void hide();

Q_SIGNALS:
    void changed();

private:
    bool m_isShowing = false;
    MenuPosition m_position;
    std::optional<GTDContextMenuType> m_menuType;
};
