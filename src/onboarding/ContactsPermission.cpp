/*
 * Ties the contacts identifier, texts and icon to the Contacts folder kind; FolderPermission does
 * the rest.
 */
#include "onboarding/ContactsPermission.h"

#include "base/L.h"

ContactsPermission::ContactsPermission()
    : FolderPermission(QStringLiteral("contacts"), &L::Permissions::contactsDisplayName, &L::Permissions::contactsPurpose,
                       QStringLiteral("person.crop.circle"), PimFolderAccess::Kind::Contacts)
{
}
