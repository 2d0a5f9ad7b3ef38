/*
 * Loads a permission's prompt record, changes a few of its fields and writes the whole record
 * back, synced at once. An unreadable entry is therefore replaced by a fresh record plus the
 * change at the next write.
 */
#include "onboarding/PermissionPreferencesStore.h"

#include "platform/Defaults.h"

PermissionPreferencesStore &PermissionPreferencesStore::shared()
{
    static PermissionPreferencesStore store;
    return store;
}

QString PermissionPreferencesStore::key(const QString &permissionId)
{
    return QLatin1String(preferencesKey) + QLatin1Char('.') + permissionId;
}

PermissionUserPreference PermissionPreferencesStore::loadPreference(const QString &permissionId) const
{
    const std::optional<QString> stored = Defaults::standard().string(key(permissionId));
    if (stored) {
        if (std::optional<PermissionUserPreference> preference = PermissionUserPreference::fromJson(stored->toUtf8()))
            return *preference;
    }
    return PermissionUserPreference::fresh(permissionId);
}

void PermissionPreferencesStore::savePreference(const PermissionUserPreference &preference)
{
    Defaults &defaults = Defaults::standard();
    defaults.setValue(key(preference.permissionId), QString::fromUtf8(preference.toJson()));
    defaults.sync();
}

void PermissionPreferencesStore::recordPrompt(const QString &permissionId)
{
    // With nothing stored the count goes from 0 to 1; the third request leaves 3, at which
    // shouldPrompt() refuses for good.
    PermissionUserPreference preference = loadPreference(permissionId);
    preference.hasBeenPrompted = true;
    preference.lastPromptDate = QDateTime::currentDateTimeUtc();
    preference.promptCount += 1;
    savePreference(preference);
}

void PermissionPreferencesStore::recordSkip(const QString &permissionId)
{
    PermissionUserPreference preference = loadPreference(permissionId);
    preference.userSkipped = true;
    preference.lastPromptDate = QDateTime::currentDateTimeUtc();
    savePreference(preference);
}

void PermissionPreferencesStore::clearSkip(const QString &permissionId)
{
    // Date and count stay, so a skip made two days ago still holds back the next request until its
    // seven days are over.
    PermissionUserPreference preference = loadPreference(permissionId);
    preference.userSkipped = false;
    savePreference(preference);
}

void PermissionPreferencesStore::resetAll()
{
    Defaults &defaults = Defaults::standard();
    const QString prefix = QLatin1String(preferencesKey) + QLatin1Char('.');
    // The dot in the prefix spares a key that merely begins with the same word, such as
    // "tarsel.permissions.preferencesVersion".
    for (const QString &stored : defaults.keys()) {
        if (stored.startsWith(prefix))
            defaults.remove(stored);
    }
    defaults.sync();
}
