/*
 * Reads one JSON profile entry into a ProfileData, filling absent fields with defaults and marking
 * the profile active when its id equals the given one.
 */
#include "settings/ProfileData.h"

#include "data/NewRecordId.h"
#include "settings/ConfigJson.h"

ProfileData ProfileData::fromJson(const QJsonObject &object, const QString &activeProfile)
{
    using namespace ConfigJson;
    ProfileData profile;
    profile.id = optionalText(object, QStringLiteral("id")).value_or(NewRecordId::make());
    profile.name = text(object, QStringLiteral("name"));
    profile.description = text(object, QStringLiteral("description"));
    profile.icon = text(object, QStringLiteral("icon"), QStringLiteral("folder"));
    profile.color = text(object, QStringLiteral("color"));
    profile.gtdRoot = text(object, QStringLiteral("gtd_root"));
    // Needs profile.id as settled above, generated or read.
    profile.isActive = profile.id == activeProfile;
    return profile;
}
