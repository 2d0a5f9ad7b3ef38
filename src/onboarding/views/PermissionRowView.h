#pragma once

#include "onboarding/PermissionState.h"

#include <QWidget>

class Permission;
class PermissionCoordinator;
class QLabel;
class QPushButton;

// One permission on the onboarding's permissions page: its symbol coloured by
// its state, its name and purpose, and "Grant" until it is granted (a green
// check mark then). Grant asks the coordinator, which explains first and
// honours the prompt memory; the row reads the state again whenever the
// coordinator announces a change.
class PermissionRowView : public QWidget
{
    Q_OBJECT
public:
    PermissionRowView(Permission *permission, PermissionCoordinator *coordinator, QWidget *parent = nullptr);

    Permission *permission() const { return m_permission; }
    PermissionState shownState() const { return m_state; }
    QPushButton *grantButton() const { return m_grant; }

    // The fixed colour of a state: grey, red, green, orange.
    static QColor stateColor(PermissionState state);

    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Permission *m_permission;
    PermissionCoordinator *m_coordinator;
    PermissionState m_state = PermissionState::NotDetermined;
    QLabel *m_icon = nullptr;
    QLabel *m_check = nullptr;
    QPushButton *m_grant = nullptr;
};
