#pragma once

#include "onboarding/Permission.h"

// The fixed description of a permission; the system permissions derive from
// it and supply the state, the request and the settings page.
class BasePermission : public Permission
{
public:
    BasePermission(QString identifier, QString displayName, QString purpose, QString iconName, bool isRequired);

    QString identifier() const override { return m_identifier; }
    QString displayName() const override { return m_displayName; }
    QString purpose() const override { return m_purpose; }
    QString iconName() const override { return m_iconName; }
    bool isRequired() const override { return m_isRequired; }

private:
    QString m_identifier;
    QString m_displayName;
    QString m_purpose;
    QString m_iconName;
    bool m_isRequired;
};
