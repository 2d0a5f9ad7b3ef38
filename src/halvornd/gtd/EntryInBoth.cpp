/*
 * Reports an entry that ended up in two files twice over: as a warning in the daemon log and as a
 * line in the list of LateWriteRecord.
 */
#include "halvornd/gtd/EntryInBoth.h"

#include "halvornd/server/DaemonLog.h"

#include "platform/LateWriteRecord.h"

#include <QFileInfo>

void EntryInBoth::report(const QString &id, const QString &title, const QString &dest, const QString &source,
                         const QString &why, int listFd)
{
    DaemonLog::warn(QStringLiteral("store"), QStringLiteral("entry %1 (\"%2\") is in both %3 and %4%5")
                                                 .arg(id, title, QFileInfo(dest).fileName(),
                                                      QFileInfo(source).fileName(), why));
    // The log shortens both paths to file names; the list gets them in full. Failing to list is
    // itself only logged.
    if (!LateWriteRecord::addInBoth(dest, source, title, listFd))
        DaemonLog::error(QStringLiteral("store"), QStringLiteral("cannot list entry %1 in %2")
                                                      .arg(id, LateWriteRecord::path()));
}
