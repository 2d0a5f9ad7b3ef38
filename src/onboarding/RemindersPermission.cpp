/*
 * Sets up the shared folder permission with the identifier, texts, symbol and folder kind for
 * reminders.
 */
#include "onboarding/RemindersPermission.h"

#include "base/L.h"

RemindersPermission::RemindersPermission()
    : FolderPermission(QStringLiteral("reminders"), &L::Permissions::remindersDisplayName, &L::Permissions::remindersPurpose,
                       QStringLiteral("checklist"), PimFolderAccess::Kind::Reminders)
{
}
