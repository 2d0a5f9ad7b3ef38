#pragma once

#include "halvornd/checklist/ChecklistRun.h"
#include "halvornd/checklist/ChecklistTemplate.h"
#include "halvornd/store/EntryWriter.h"

#include <QList>
#include <QString>

class GtdStore;
class Params;

// The checklist files of the write root: templates in `Checklists/*.org`
// (not recursive), runs in `Checklists/Runs/<slug>.org`. Files are read
// fresh on every call; nothing is cached. Checklists are found by listing
// the folder, never by building a path from a client's id.
class ChecklistFolder
{
public:
    explicit ChecklistFolder(GtdStore &store) : m_store(store) {}

    QString dir() const;
    QString runsDir() const;
    QString runsFile(const QString &slug) const;
    QString workspaceId() const;

    struct Template
    {
        ChecklistTemplate tmpl;
        EntryWriter::FileState file;
    };
    QList<Template> all() const;
    Template load(const QString &path, const QString &slug) const;
    // By exact checklist_id, else exact slug; RequestError not_found otherwise,
    // invalid_param for an id that names a path.
    Template resolve(const QString &id) const;

    struct Runs
    {
        EntryWriter::FileState file;
        QList<ChecklistRun> runs;
    };
    Runs runs(const QString &slug) const;

    struct FoundRun
    {
        Runs runs;
        int index = -1;
        const ChecklistRun &run() const { return runs.runs.at(index); }
    };
    // The run with this session id in any runs file; not_found otherwise.
    FoundRun findSession(const QString &sessionId) const;

    // The checklist a request names: `id`, else `checklist_id` (missing_param when neither).
    static QString idParam(const Params &p);

    // Checklist files are read without TODO keywords: a heading's words are its title.
    static EntryWriter::FileState read(const QString &path);

private:
    static QStringList orgFiles(const QString &dir);

    GtdStore &m_store;
};
