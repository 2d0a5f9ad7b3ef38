#pragma once

#include "onboarding/PermissionState.h"

#include <QWidget>

// A permission state as a small coloured dot and a word: grey "Not Set",
// red "Denied", green "Granted", orange "Restricted".
class StatusBadge : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBadge(PermissionState state, QWidget *parent = nullptr);

    PermissionState state() const { return m_state; }
    void setState(PermissionState state);
    static QString text(PermissionState state);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PermissionState m_state;
};
