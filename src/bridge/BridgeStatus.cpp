/*
 * Takes a snapshot of folder access and file availability. The three folder roots come from one
 * configuration load, while the mail index path comes from a second.
 */
#include "bridge/BridgeStatus.h"

#include "bridge/BridgeConfig.h"
#include "bridge/FolderAccess.h"

#include <QDir>
#include <QFileInfo>

QString BridgeStatus::mailIndexPath()
{
    return BridgeConfig::load().mailIndexPath;
}

QString BridgeStatus::teamsConfigPath()
{
    return QDir::home().filePath(QStringLiteral(".config/halvorn/teams.json"));
}

BridgeStatus BridgeStatus::read()
{
    const BridgeConfig config = BridgeConfig::load();
    BridgeStatus status;
    status.reminders = FolderAccess::status(config.remindersRoot);
    status.calendar = FolderAccess::status(config.calendarsRoot);
    status.contacts = FolderAccess::status(config.contactsRoot);
    const QFileInfo mail(mailIndexPath());
    // A directory at the index path counts as unavailable, as does a file this process may not
    // read.
    status.mailAvailable = mail.isFile() && mail.isReadable();
    status.teamsConfigured = QFileInfo::exists(teamsConfigPath());
    return status;
}
