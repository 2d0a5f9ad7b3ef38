#pragma once

#include "halvornd/gtd/GtdMoves.h"
#include "halvornd/store/EntryWriter.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class EntryEditor;

// Where entries go: refiling to a project or an area, back to the inbox,
// detaching from a project and reordering. Each operation first applies the
// entry's own edits (`ownEdits`, e.g. its state) and writes its id.
class GtdPlacement
{
public:
    using OwnEdits = std::function<void(EntryEditor &)>;

    explicit GtdPlacement(EntryWriter &writer) : m_writer(writer), m_moves(writer) {}

    // Last child of an open project. Returns the placement, or the entry's
    // current place when it already is a direct child.
    GtdMoves::Placed toProject(const QString &taskId, const QString &projectId, const OwnEdits &ownEdits = {});
    // A task to the end of the area's Tasks.org, a project into the area's
    // folder; "" or "inbox": back to Inbox.org / Projects/. Sets `areaKnown`.
    GtdMoves::Placed toArea(const QString &taskId, const QString &areaId, bool *areaKnown, const OwnEdits &ownEdits = {});
    // To the end of <root>/<dir>/Tasks.org.
    GtdMoves::Placed toAreaDir(const QString &taskId, const QString &dir, const OwnEdits &ownEdits = {});
    // Leaves the project: the project's area's Tasks.org, else the inbox.
    GtdMoves::Placed detach(const QString &taskId, const OwnEdits &ownEdits = {});
    GtdMoves::Placed reorder(const QString &taskId, const QString &afterId, const QString &projectId);

    // Writes the entry's own edits only (no move).
    GtdMoves::Placed editInPlace(const QString &taskId, const OwnEdits &ownEdits, bool *changed = nullptr);

    QString writeRoot() const;
    QString tasksFileOf(const QString &root, const QString &areaDir) const;

private:
    struct EditedEntry
    {
        EntryWriter::Target target;
        OrgDocument document;
        QString entryId;
    };
    EditedEntry withOwnEdits(const QString &taskId, const OwnEdits &ownEdits, bool forceId = true);
    GtdMoves::Placed toFileEnd(const QString &taskId, const QString &destPath, const QByteArray &newFileText,
                               const OwnEdits &ownEdits);
    GtdMoves::Placed projectToFolder(const QString &taskId, const QString &folder, const QString &areaProperty,
                                     const OwnEdits &ownEdits);
    QString rootOf(const QString &path) const;
    // RequestError(invalid_param) when `folder` resolves outside its root.
    void refuseOutsideRoot(const QString &folder) const;
    void ensureFile(const QString &path, const QByteArray &text);

    EntryWriter &m_writer;
    GtdMoves m_moves;
};
