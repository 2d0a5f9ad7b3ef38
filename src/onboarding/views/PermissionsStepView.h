#pragma once

#include <QList>
#include <QWidget>

class PermissionCoordinator;
class PermissionRowView;

// The onboarding page of the four permissions, one row each, all optional.
class PermissionsStepView : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionsStepView(PermissionCoordinator *coordinator, QWidget *parent = nullptr);

    const QList<PermissionRowView *> &rows() const { return m_rows; }

private:
    QList<PermissionRowView *> m_rows;
};
