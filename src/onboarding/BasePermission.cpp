/*
 * Fills in the fixed description that derived permissions pass up, moving the strings and text
 * functions into their fields.
 */
#include "onboarding/BasePermission.h"

BasePermission::BasePermission(QString identifier, Text displayName, Text purpose, QString iconName,
                               bool isRequired)
    : m_identifier(std::move(identifier))
    , m_displayName(std::move(displayName))
    , m_purpose(std::move(purpose))
    , m_iconName(std::move(iconName))
    , m_isRequired(isRequired)
{
}
