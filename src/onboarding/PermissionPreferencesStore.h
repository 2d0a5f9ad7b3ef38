#pragma once

#include "onboarding/PermissionUserPreference.h"

#include <QString>

// Keeps one prompt memory per permission in the user defaults, under
// "tarsel.permissions.preferences." followed by the permission's identifier,
// as the record's JSON text. An entry that is missing, not a text or not a
// whole record reads as the fresh record. Main thread only: the record
// operations read, change and write back without a lock.
class PermissionPreferencesStore
{
public:
    static constexpr const char *preferencesKey = "tarsel.permissions.preferences";

    static PermissionPreferencesStore &shared();

    PermissionUserPreference loadPreference(const QString &permissionId) const;
    // Written under the record's own permission id.
    void savePreference(const PermissionUserPreference &preference);

    // A request to the system: prompted, count + 1, dated now.
    void recordPrompt(const QString &permissionId);
    // The user declined the explanation: skipped, dated now; the count stays.
    void recordSkip(const QString &permissionId);
    void clearSkip(const QString &permissionId);
    // Removes every entry whose key starts with the prefix and its dot.
    void resetAll();

    static QString key(const QString &permissionId);
};
