#pragma once

#include <QString>

// The authorization statuses of the three PIM folders (FolderAccess values)
// and the availability of the mail index and the Teams settings, read anew
// on each call.
struct BridgeStatus
{
    int reminders = 0;
    int calendar = 0;
    int contacts = 0;
    bool mailAvailable = false;
    bool teamsConfigured = false;

    static BridgeStatus read();
    static QString mailIndexPath();
    static QString teamsConfigPath();
};
