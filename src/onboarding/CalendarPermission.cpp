/*
 * Ties the calendar identifier, texts and icon to the Calendars folder kind; FolderPermission does
 * the rest.
 */
#include "onboarding/CalendarPermission.h"

#include "base/L.h"

CalendarPermission::CalendarPermission()
    : FolderPermission(QStringLiteral("calendar"), &L::Permissions::calendarDisplayName, &L::Permissions::calendarPurpose,
                       QStringLiteral("calendar"), PimFolderAccess::Kind::Calendars)
{
}
