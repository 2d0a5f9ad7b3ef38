#pragma once

#include "halvornd/references/ReferenceFiles.h"
#include "halvornd/store/EntryWriter.h"

#include <QJsonObject>
#include <QStringList>

class Dispatcher;
class GtdStore;
class Params;
class ReferenceEditor;
struct ReferenceRecord;

// The change commands of references: create, update, access, archive and
// delete. Each one validates its whole request before it touches a file,
// then edits the reference heading in References.org by splices and writes
// the file atomically, starting again when the file changed meanwhile.
class ReferenceChanges
{
public:
    explicit ReferenceChanges(GtdStore &store) : m_writer(store), m_files(m_writer) {}
    void registerIn(Dispatcher &dispatcher);

    QJsonObject create(const Params &p);
    QJsonObject update(const Params &p);
    QJsonObject access(const Params &p);
    QJsonObject archive(const Params &p);
    QJsonObject remove(const Params &p);

private:
    // MODIFIED (when asked) and a derived id written as :ID:, when the
    // reference really changed; then the write. A copy of another
    // reference's id gets a fresh id of its own. Returns the id the
    // reference answers to afterwards.
    QString finish(const ReferenceFiles::Located &at, ReferenceEditor &ed, bool modified);
    // Linked tasks and projects keep the id the reference stores: one that
    // is still derived is written into its entry.
    void materialiseIds(const QStringList &ids);

    EntryWriter m_writer;
    ReferenceFiles m_files;
};
