#pragma once

#include "halvornd/gtd/SubtreeTransfer.h"
#include "halvornd/store/EntryWriter.h"

#include <QJsonArray>
#include <QJsonObject>

class Dispatcher;
class GtdStore;
class Params;

// The archive commands of the gtd module: moving an entry's subtree to its
// root's Archive.org and back, and listing what the archive files hold.
class GtdArchive
{
public:
    explicit GtdArchive(GtdStore &store);
    void registerIn(Dispatcher &dispatcher);

    // archive, archive_task and archive_project: one operation.
    QJsonObject archive(const Params &p);
    QJsonObject restore(const Params &p);
    // archived and list_archive: the same rows.
    QJsonArray list() const;

    EntryWriter &writer() { return m_writer; }

    // The outline path org records in ARCHIVE_OLPATH: the ancestors' titles joined by "/".
    static QString outlinePath(const OrgDocument &doc, int h);
    // An outline path compared loosely: statistics cookies and blanks around "/" ignored.
    static QString outlineKey(const QString &path);

private:
    struct Destination
    {
        QString path;
        std::function<std::optional<OrgEditor::InsertPoint>(const OrgDocument &)> where;
        bool inbox = false;
    };
    Destination restoreDestination(const OrgDocument &archive, int h, const QString &archivePath);
    bool restorableFile(const QString &path) const;

    GtdStore &m_store;
    EntryWriter m_writer;
    SubtreeTransfer m_transfer;
};
