/*
 * Starts, looks up, changes and lists checklist runs, keeping no run in memory between calls: the
 * state is loaded from the folder object when it is needed. Changes are computed inside the body
 * handed to the writer's retrying, which loads the file itself, so the fingerprint passed along
 * belongs to the very bytes the edit was made for. Starting a run touches two files in order,
 * first the template to store missing ids, then the runs file. Dynamic values are computed before
 * the runs file is edited, after clearing the data shared between queries.
 */
#include "halvornd/checklist/ChecklistSessions.h"

#include "halvornd/checklist/ChecklistFolder.h"
#include "halvornd/checklist/ChecklistRunEditor.h"
#include "halvornd/checklist/ChecklistTemplateEditor.h"
#include "halvornd/checklist/ChecklistValues.h"
#include "halvornd/org/OrgDates.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/org/OrgIds.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/EntryWriter.h"

#include <QSet>

#include <algorithm>

namespace {

// Searches from the end because start() appends new runs there, so the latest unarchived active
// one wins. The result points into `runs`, so the caller has to keep that list alive while using
// it.
const ChecklistRun *activeRun(const QList<ChecklistRun> &runs)
{
    for (auto it = runs.crbegin(); it != runs.crend(); ++it)
        if (it->isActive() && !it->archived)
            return &*it;
    return nullptr;
}

// The items a new run holds: enabled items outside branches (a disabled
// item takes its sub-items with it).
QList<const ChecklistTemplate::Item *> initialItems(const ChecklistTemplate &t)
{
    QList<const ChecklistTemplate::Item *> out;
    QSet<QString> left;
    for (const auto &i : t.items) {
        // A sub-item of an item left out is recorded as well, so that its own sub-items are
        // dropped in turn. This relies on parents coming before their children in the list.
        if (!i.branchId.isEmpty() || !i.enabled || (!i.parentId.isEmpty() && left.contains(i.parentId))) {
            left.insert(i.id);
            continue;
        }
        out << &i;
    }
    return out;
}

} // namespace

// An active run is returned as it is instead of starting a second one. Otherwise the ids are
// settled in the template, the lines are built from that same template, and the new heading is
// appended to the runs file.
QJsonObject ChecklistSessions::start(const QString &checklist)
{
    const ChecklistFolder::Template found = m_folder.resolve(checklist);
    const ChecklistFolder::Runs existing = m_folder.runs(found.tmpl.slug);
    if (const ChecklistRun *run = activeRun(existing.runs))
        return run->sessionJson();

    // Ids first, so that the run's links resolve and survive renamed items.
    ChecklistTemplate tmpl;
    // The template is loaded again on each pass, and `tmpl` keeps the last one, so the lines built
    // below carry the ids that were just written. List items have heading -1 and cannot take a
    // drawer, so they are not collected.
    m_writer.retrying([&] {
        const ChecklistFolder::Template t = m_folder.load(found.file.path, found.tmpl.slug);
        tmpl = t.tmpl;
        QList<QPair<int, QString>> ids;
        for (const auto *i : initialItems(tmpl))
            if (i->heading >= 0 && !i->idInFile)
                ids.append({i->heading, i->id});
        if (tmpl.checklistIdInFile && ids.isEmpty())
            return;
        const OrgDocument doc = ChecklistTemplateEditor::materialise(t.file.document, tmpl, ids);
        m_writer.write(t.file.path, t.file.fingerprint, doc.bytes());
    });

    // Drops the data of earlier rounds. Within this round, items asking the same command share one
    // request.
    m_values.clear();
    QList<ChecklistRunEditor::Line> lines;
    for (const auto *i : initialItems(tmpl)) {
        ChecklistRunEditor::Line line{i->id, i->title, i->level, std::nullopt};
        if (const auto v = m_values.compute(*i))
            line.value = ChecklistRunEditor::valueText(*v);
        lines << line;
    }
    // The session id and the text are fixed before the retry, so a repeated pass inserts the same
    // run into the reloaded file rather than a different one.
    const QString sessionId = OrgIds::newUuid();
    const QByteArray text = ChecklistRunEditor::newRun(tmpl.title, sessionId, tmpl.checklistId, OrgDates::now(), lines);
    m_writer.retrying([&] {
        const ChecklistFolder::Runs runs = m_folder.runs(tmpl.slug);
        const OrgDocument &doc = runs.file.document;
        const OrgDocument next = doc.applied(OrgEditor().insertSubtree(doc, {OrgEditor::InsertPoint::EndOfFile, -1}, text));
        m_writer.writeState(runs.file, next.bytes());
    });
    // Reads the run back from the file, so the reply shows what was stored.
    return m_folder.findSession(sessionId).run().sessionJson();
}

QJsonObject ChecklistSessions::active(const QString &checklist) const
{
    const ChecklistFolder::Template found = m_folder.resolve(checklist);
    const ChecklistFolder::Runs runs = m_folder.runs(found.tmpl.slug);
    if (const ChecklistRun *run = activeRun(runs.runs))
        return run->sessionJson();
    throw RequestError::notFound(QStringLiteral("No active session"));
}

QJsonObject ChecklistSessions::toggle(const QString &sessionId, const QString &itemId)
{
    // The new state is the opposite of what this pass has just read, not of what the caller last
    // saw.
    return m_writer.retrying([&] {
        const ChecklistFolder::FoundRun found = m_folder.findSession(sessionId);
        ChecklistRun run = found.run();
        const int index = run.indexOf(itemId);
        if (index < 0)
            throw RequestError::notFound(QStringLiteral("Item not found in session: %1").arg(itemId));
        const bool completed = !run.items.at(index).completed;
        const OrgEdit edit = ChecklistRunEditor::toggle(run.items.at(index), completed, OrgDates::now());
        const EntryWriter::FileState &file = found.runs.file;
        m_writer.write(file.path, file.fingerprint, edit.apply(file.document.bytes()));
        // The local copy is ticked too, since the counts in the reply are taken from it and would
        // otherwise lag one step behind the file.
        run.items[index].completed = completed;
        return QJsonObject{
            {QStringLiteral("completed"), completed},
            {QStringLiteral("session_progress"), run.progress()},
            {QStringLiteral("completed_count"), run.completedCount()},
            {QStringLiteral("total_count"), run.checkableCount()},
        };
    });
}

QJsonObject ChecklistSessions::refresh(const QString &sessionId)
{
    const ChecklistFolder::FoundRun found = m_folder.findSession(sessionId);
    ChecklistTemplate tmpl;
    // The id is tried first because it can still match when the slug has changed; the slug covers
    // a template that is not found by the run's id.
    try {
        tmpl = m_folder.resolve(found.run().checklistId).tmpl;
    } catch (const RequestError &) {
        try {
            tmpl = m_folder.resolve(found.run().slug).tmpl;
        } catch (const RequestError &) {
            return found.run().sessionJson(); // the template is gone: nothing to compute
        }
    }
    m_values.clear();
    // Queries run once, outside the retry, and their results are matched by item id to whatever
    // the file holds at writing time. Items that yield no value keep the stored one.
    QHash<QString, QString> values;
    for (const ChecklistRun::Item &item : found.run().items)
        if (const ChecklistTemplate::Item *t = tmpl.item(item.itemId))
            if (const auto v = m_values.compute(*t))
                values.insert(item.itemId, ChecklistRunEditor::valueText(*v));
    m_writer.retrying([&] {
        const ChecklistFolder::FoundRun now = m_folder.findSession(sessionId);
        // The edits for the separate items are merged and applied in one go, because they were all
        // made against the same document bytes.
        OrgEdit edit;
        for (const ChecklistRun::Item &item : now.run().items)
            if (const auto v = values.constFind(item.itemId); v != values.constEnd())
                edit.merge(ChecklistRunEditor::setValue(item, *v));
        const EntryWriter::FileState &file = now.runs.file;
        m_writer.write(file.path, file.fingerprint, edit.apply(file.document.bytes()));
    });
    return m_folder.findSession(sessionId).run().sessionJson();
}

QJsonObject ChecklistSessions::complete(const QString &sessionId)
{
    return m_writer.retrying([&] {
        const ChecklistFolder::FoundRun found = m_folder.findSession(sessionId);
        const ChecklistRun &run = found.run();
        // A run that is already completed is not stamped again, so its first completion time stays
        // and the call still replies with success.
        if (run.isActive()) {
            const EntryWriter::FileState &file = found.runs.file;
            const OrgEdit edit = ChecklistRunEditor::complete(file.document, run, OrgDates::now());
            m_writer.write(file.path, file.fingerprint, edit.apply(file.document.bytes()));
        }
        return QJsonObject{
            {QStringLiteral("completed"), true},
            {QStringLiteral("session_id"), run.sessionId},
            {QStringLiteral("completion_rate"), run.progress()},
        };
    });
}

// Lists runs that are no longer active, archived ones included. A limit of 0 or less gives an
// empty array, because the size is tested before the first append.
QJsonArray ChecklistSessions::history(const QString &checklist, int limit) const
{
    const ChecklistFolder::Template found = m_folder.resolve(checklist);
    QList<ChecklistRun> done;
    for (const ChecklistRun &run : m_folder.runs(found.tmpl.slug).runs)
        if (!run.isActive())
            done.prepend(run); // newest first among equal stamps
    // The sort has to be stable: prepending has put later runs of the file first, and that order
    // must survive between runs with the same completion time.
    std::stable_sort(done.begin(), done.end(),
                     [](const ChecklistRun &a, const ChecklistRun &b) { return a.completed.value_or(0) > b.completed.value_or(0); });
    QJsonArray out;
    for (const ChecklistRun &run : done) {
        if (out.size() >= limit)
            break;
        out.append(run.historyJson());
    }
    return out;
}
