#pragma once

#include "onboarding/Permission.h"

#include <functional>

// The fixed description of a permission; the system permissions derive from
// it and supply the state, the request and the settings page. The name and
// purpose are read from the interface's string table each time they are
// asked for, so a permission made before the table was chosen (the
// coordinator lives as long as the process) never shows another language.
class BasePermission : public Permission
{
public:
    using Text = std::function<QString()>;

    BasePermission(QString identifier, Text displayName, Text purpose, QString iconName, bool isRequired);

    QString identifier() const override { return m_identifier; }
    QString displayName() const override { return m_displayName(); }
    QString purpose() const override { return m_purpose(); }
    QString iconName() const override { return m_iconName; }
    bool isRequired() const override { return m_isRequired; }

private:
    QString m_identifier;
    Text m_displayName;
    Text m_purpose;
    QString m_iconName;
    bool m_isRequired;
};
