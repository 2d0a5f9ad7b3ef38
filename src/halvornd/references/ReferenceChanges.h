#pragma once

#include "halvornd/references/ReferenceEditor.h"
#include "halvornd/references/ReferenceFiles.h"
#include "halvornd/store/EntryWriter.h"

#include <QJsonObject>
#include <QStringList>

class Dispatcher;
class GtdStore;
class Params;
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
    // An editor of the reference with its id written first when it is
    // derived (a copy of another reference's id gets a fresh one), so that
    // an edit emptying the drawer never takes the drawer with it. That id
    // counts as a change only together with another; `idAfter` is the id
    // the reference answers to after a change.
    ReferenceEditor startEdit(const ReferenceFiles::Located &at, QString &idAfter) const;
    // MODIFIED (when asked) and the write, when the reference really
    // changed. Returns the id the reference answers to afterwards.
    QString finish(const ReferenceFiles::Located &at, ReferenceEditor &ed, const QString &idAfter, bool modified);
    // Linked tasks and projects keep the id the reference stores: one that
    // is still derived is written into its entry.
    void materialiseIds(const QStringList &ids);

    EntryWriter m_writer;
    ReferenceFiles m_files;
};
