/*
 * Appends four line edits to the given form; the members are initialised in declaration order,
 * which puts the name row first and the organisation row last.
 */
#include "settings/DelegateContactFields.h"

#include "base/L.h"
#include "settings/SettingsForm.h"

DelegateContactFields::DelegateContactFields(QFormLayout *form)
    : name(SettingsForm::lineEdit(form, L::Common::name(), QStringLiteral("delegateName")))
    , email(SettingsForm::lineEdit(form, L::Common::email(), QStringLiteral("delegateEmail")))
    , phone(SettingsForm::lineEdit(form, L::Settings::phone(), QStringLiteral("delegatePhone")))
    , organization(SettingsForm::lineEdit(form, L::Settings::organization(), QStringLiteral("delegateOrganization")))
{
}
