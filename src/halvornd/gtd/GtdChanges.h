#pragma once

#include "halvornd/gtd/DateInput.h"
#include "halvornd/gtd/GtdAreaRename.h"
#include "halvornd/gtd/GtdPlacement.h"
#include "halvornd/store/EntryWriter.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <optional>

class Dispatcher;
class EntryEditor;
class GtdStore;
class Params;

// The change commands of the gtd module. The dispatcher runs them one at a
// time under the writer lock.
class GtdChanges
{
public:
    explicit GtdChanges(GtdStore &store);
    void registerIn(Dispatcher &dispatcher);

    QJsonObject create(const Params &p);
    QJsonObject update(const Params &p);
    QJsonObject complete(const Params &p);
    QJsonObject cancel(const Params &p);
    QJsonObject remove(const Params &p);
    QJsonObject setProperty(const Params &p);
    QJsonObject refileTask(const Params &p);
    QJsonObject refileToArea(const Params &p);
    QJsonObject clarify(const Params &p);
    QJsonObject reorder(const Params &p);

    // What a change does to an entry that is mirrored from elsewhere (a
    // reminder): the write-back is called with the entry as it is on disk
    // before anything is written, and refuses the change by throwing
    // RequestError, in which case nothing is written.
    struct MirroredChange
    {
        bool closes = false; // done or cancelled: complete, cancel, update to DONE/CANCELLED
        bool remove = false;   // delete, hard or soft
        std::optional<QString> title;
        DateInput deadline;
    };
    using WriteBack = std::function<void(const EntryWriter::Target &, const MirroredChange &)>;
    void setWriteBack(WriteBack writeBack) { m_writeBack = std::move(writeBack); }

    EntryWriter &writer() { return m_writer; }

private:
    void writeBackFirst(const QString &taskId, const MirroredChange &change);
    // What both forms of create take alike.
    struct NewEntry
    {
        QString id;
        std::optional<QString> outcome;
        std::optional<QJsonObject> props;
        QStringList tags;
        DateInput scheduled;
        DateInput deadline;
    };
    QJsonObject createProject(const Params &p, const QString &title, const NewEntry &entry);
    // ID, CREATED, OUTCOME, `area` as AREA when not empty, the props and the tags.
    void writeNewEntryFields(EntryEditor &ed, const NewEntry &entry, const QString &area = {}) const;
    QString checkedState(const QString &state) const;
    void applyProps(EntryEditor &ed, const QJsonObject &props) const;
    // The repetition RECUR keys sent for an entry describe, beside the one
    // its replies give (`reported`): the keys not sent taken as they are, or
    // as empty beside a non-empty RECUR, which carries the whole repetition.
    // A key of its own (RECUR_X) has no part in it.
    static QMap<QString, QString> wantedRecurrence(const QMap<QString, QString> &reported,
                                                   const QList<QPair<QString, std::optional<QString>>> &recur);
    // Whether the keys describe the repetition the replies already give,
    // none of them a key of its own.
    static bool repeatsAsReported(const QMap<QString, QString> &reported,
                                  const QList<QPair<QString, std::optional<QString>>> &recur);
    QJsonObject entryReply(const QString &taskId) const;
    // The entry's id after a change at `placed` (a copy's fresh id).
    QString idAfterChange(const QString &taskId, const GtdMoves::Placed &placed) const;

    GtdStore &m_store;
    EntryWriter m_writer;
    GtdPlacement m_placement;
    GtdAreaRename m_areaRename; // rename_area, over the same writer
    WriteBack m_writeBack;
};
