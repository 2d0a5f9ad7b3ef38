#pragma once

#include "onboarding/PermissionState.h"

#include <QWidget>

class Permission;
class PermissionCoordinator;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class StatusBadge;

// One permission in the Permissions settings tab: symbol, name (with a
// "Required" tag when required), purpose, a state badge, and one action:
// "Grant" while access is missing, a busy bar while a request runs, a gear
// that opens the permission's settings once it is granted. A request that
// ends without access offers to open the settings. The row keeps its own
// copy of the state, read when it is shown and on each coordinator change.
class PermissionSettingRow : public QWidget
{
    Q_OBJECT
public:
    PermissionSettingRow(Permission *permission, PermissionCoordinator *coordinator, QWidget *parent = nullptr);

    Permission *permission() const { return m_permission; }
    PermissionState currentState() const { return m_currentState; }
    bool isRequesting() const { return m_isRequesting; }
    QPushButton *grantButton() const { return m_grant; }
    QToolButton *settingsButton() const { return m_settings; }
    StatusBadge *badge() const { return m_badge; }
    QLabel *requiredTag() const { return m_required; }

    void requestPermission();
    void offerSystemSettings();
    // Reads the permission's state again.
    void reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setCurrentState(PermissionState state);
    void updateAction();

    Permission *m_permission;
    PermissionCoordinator *m_coordinator;
    bool m_isRequesting = false;
    PermissionState m_currentState = PermissionState::NotDetermined;
    QLabel *m_icon = nullptr;
    QLabel *m_required = nullptr;
    StatusBadge *m_badge = nullptr;
    QPushButton *m_grant = nullptr;
    QToolButton *m_settings = nullptr;
    QProgressBar *m_busy = nullptr;
};
