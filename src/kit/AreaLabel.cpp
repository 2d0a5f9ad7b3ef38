/*
 * Replaces the given name with the localised one for reminder lists.
 */
#include "kit/AreaLabel.h"

#include "base/L.h"
#include "data/ProjectItem.h"

QString AreaLabel::shown(const QString &areaId, const QString &name)
{
    return ProjectItem::isReminderList(areaId) ? L::Settings::reminders() : name;
}
