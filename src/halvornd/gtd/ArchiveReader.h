#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/store/GtdSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Reads the archive files (<root>/Archive.org) of the active roots: the
// archive entry objects of the archive reads and where an archived entry is.
// Archive files are not part of the store; they are read from disk each time.
class ArchiveReader
{
public:
    explicit ArchiveReader(const GtdSettings &settings) : m_settings(settings) {}

    static QString archivePath(const Workspace &workspace);
    OrgKeywords keywords() const;

    // Level-1 entries of every active root's Archive.org: newest archive
    // time first, entries without one last in file order.
    QJsonArray entries() const;

    // The archive entry object of level-1 heading `h`.
    QJsonObject entry(const OrgDocument &doc, int h, const QString &id, const QString &archiveFile) const;

    // The id of each heading of an archive document (its :ID:, else derived).
    static QStringList ids(const OrgDocument &doc, const Workspace &workspace);
    // Index of the level-1 heading with this id, -1 when none.
    static int levelOneHeading(const OrgDocument &doc, const QStringList &ids, const QString &id);

    // ARCHIVE_FILE as written (`~/…`, absolute, or relative to the archive's
    // folder) turned into an absolute clean path; "" when empty.
    static QString expandArchiveFile(const QString &value, const QString &archiveFile);
    // A path under the home folder written with `~`, as org writes it.
    static QString abbreviated(const QString &path);

    // An archive time or CLOSED text as a local date-time (invalid when none).
    static QDateTime timeOf(const QString &text);

private:
    const GtdSettings &m_settings;
};
