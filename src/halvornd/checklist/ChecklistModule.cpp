/*
 * Connects the checklist commands to the dispatcher and carries out those that concern templates
 * themselves: listing, fetching, archiving and deleting. Commands on sessions and projects are
 * passed to m_sessions and m_projects once their parameters have been read. The parts share one
 * folder reader and one writer, and checklists are looked up again for each request. Failures
 * leave as RequestError exceptions rather than as return values.
 */
#include "halvornd/checklist/ChecklistModule.h"

#include "halvornd/checklist/ChecklistTemplateEditor.h"
#include "halvornd/server/Dispatcher.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// Members are initialised in the order in which the class declares them. m_sessions and m_projects
// are handed the writer, the folder and the values, so those three must stay declared before them.
ChecklistModule::ChecklistModule(GtdStore &store, GtdChanges &changes, Dispatcher &dispatcher)
    : m_writer(store), m_folder(store), m_values(dispatcher), m_sessions(m_folder, m_writer, m_values),
      m_projects(store, m_folder, m_writer, changes)
{
}

// Accepts a number or its text: 12, " 12 " and "1e3" (1000) all pass, while 2.5, true and "" are
// errors. The fallback covers only an absent or null parameter, never a malformed one.
int ChecklistModule::wholeNumber(const Params &p, const QString &name, int fallback)
{
    const QJsonValue v = p.object().value(name);
    if (v.isUndefined() || v.isNull())
        return fallback;
    bool ok = v.isDouble();
    double d = v.toDouble();
    if (v.isString())
        d = v.toString().trimmed().toDouble(&ok);
    // The limit of 1e9 keeps the value within a 32-bit int, so the final cast is exact. Negative
    // numbers pass; callers that cannot use them check for themselves.
    if (!ok || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e9)
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be a whole number").arg(name));
    return int(d);
}

// The handlers capture `this`, so the module has to live as long as the dispatcher may call them.
// Commands that write files are registered as Change, the others as Read.
void ChecklistModule::registerIn(Dispatcher &d)
{
    using K = Dispatcher::Kind;
    const QString m = QStringLiteral("checklist");
    // The two helpers are copied into the handlers because they are locals of this method. They
    // run when a request arrives, so a missing id is an error of that request.
    auto id = [](const QJsonObject &o) { return ChecklistFolder::idParam(Params(o)); };
    auto session = [](const QJsonObject &o) { return Params(o).requiredId(QStringLiteral("session_id")); };
    d.add(m, QStringLiteral("templates"), K::Read, [this](const QJsonObject &o) -> QJsonValue { return templates(Params(o)); });
    d.add(m, QStringLiteral("get"), K::Read, [this](const QJsonObject &o) -> QJsonValue { return get(Params(o)); });
    d.add(m, QStringLiteral("start"), K::Change, [this, id](const QJsonObject &o) -> QJsonValue { return m_sessions.start(id(o)); });
    d.add(m, QStringLiteral("active"), K::Read, [this, id](const QJsonObject &o) -> QJsonValue { return m_sessions.active(id(o)); });
    d.add(m, QStringLiteral("toggle"), K::Change, [this, session](const QJsonObject &o) -> QJsonValue {
        return m_sessions.toggle(session(o), Params(o).requiredId(QStringLiteral("item_id")));
    });
    d.add(m, QStringLiteral("refresh"), K::Change,
          [this, session](const QJsonObject &o) -> QJsonValue { return m_sessions.refresh(session(o)); });
    d.add(m, QStringLiteral("complete"), K::Change,
          [this, session](const QJsonObject &o) -> QJsonValue { return m_sessions.complete(session(o)); });
    d.add(m, QStringLiteral("history"), K::Read, [this](const QJsonObject &o) -> QJsonValue { return history(Params(o)); });
    d.add(m, QStringLiteral("archive"), K::Change, [this](const QJsonObject &o) -> QJsonValue { return archive(Params(o)); });
    d.add(m, QStringLiteral("delete"), K::Change, [this](const QJsonObject &o) -> QJsonValue { return remove(Params(o)); });
    d.add(m, QStringLiteral("from_project"), K::Change,
          [this](const QJsonObject &o) -> QJsonValue { return m_projects.fromProject(Params(o)); });
    d.add(m, QStringLiteral("preview_project"), K::Read,
          [this](const QJsonObject &o) -> QJsonValue { return m_projects.previewProject(Params(o)); });
    d.add(m, QStringLiteral("to_project"), K::Change,
          [this](const QJsonObject &o) -> QJsonValue { return m_projects.toProject(Params(o)); });
    d.add(m, QStringLiteral("list_convertible"), K::Read, [this](const QJsonObject &o) -> QJsonValue {
        return m_projects.listConvertible(wholeNumber(Params(o), QStringLiteral("min_tasks"), 3));
    });
}

QJsonArray ChecklistModule::templates(const Params &p) const
{
    const bool archived = p.optionalFlag(QStringLiteral("include_archived")).value_or(false);
    QList<ChecklistFolder::Template> list = m_folder.all();
    // Titles are compared without case. Equal titles fall back to the slug, which is unique within
    // the folder, so the order does not depend on how the files were listed.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        const int c = a.tmpl.title.compare(b.tmpl.title, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.tmpl.slug < b.tmpl.slug;
    });
    QJsonArray out;
    for (const auto &t : list)
        if (archived || !t.tmpl.archived)
            out.append(t.tmpl.templateJson());
    return out;
}

QJsonObject ChecklistModule::get(const Params &p) const
{
    const ChecklistTemplate tmpl = m_folder.resolve(ChecklistFolder::idParam(p)).tmpl;
    // A dynamic item's value is the one its latest run computed.
    QHash<QString, QJsonValue> values;
    // insert() overwrites, so the last run in the list that has a value for an item wins, and a
    // run without one leaves the earlier value alone. Runs giving 4, nothing and 7 yield 7; runs
    // giving 4 and then nothing yield 4.
    for (const ChecklistRun &run : m_folder.runs(tmpl.slug).runs)
        for (const ChecklistRun::Item &item : run.items)
            if (item.value)
                values.insert(item.itemId, ChecklistRun::valueJson(*item.value));
    return tmpl.checklistJson(values);
}

// Flips the current state, so a second call brings the checklist back.
QJsonObject ChecklistModule::archive(const Params &p)
{
    const QString id = ChecklistFolder::idParam(p);
    return m_writer.retrying([&] {
        // Resolved inside the retried block: each attempt needs the state and fingerprint of the
        // text as it is then. Taken outside, a retry would repeat the stale fingerprint.
        const ChecklistFolder::Template t = m_folder.resolve(id);
        const bool archived = !t.tmpl.archived;
        OrgDocument doc = ChecklistTemplateEditor::setArchived(t.file.document, archived);
        doc = ChecklistTemplateEditor::materialise(doc, t.tmpl, {});
        // Both edits are made in memory and reach the file in one write, tied to the fingerprint
        // of the text they were computed from.
        m_writer.write(t.file.path, t.file.fingerprint, doc.bytes());
        // "archived" says the command succeeded; "is_archived" is the new state.
        return QJsonObject{{QStringLiteral("archived"), true}, {QStringLiteral("is_archived"), archived}};
    });
}

// Deletes the template file alone; the checklist's runs file is left where it is.
QJsonObject ChecklistModule::remove(const Params &p)
{
    const ChecklistFolder::Template t = m_folder.resolve(ChecklistFolder::idParam(p));
    // Only a file directly inside the checklists folder is ever removed.
    if (QFileInfo(t.file.path).absolutePath() != QDir(m_folder.dir()).absolutePath())
        throw RequestError::invalid(QStringLiteral("Invalid checklist id"));
    if (!QFile::remove(t.file.path))
        throw RequestError::io(QStringLiteral("Cannot delete %1").arg(QFileInfo(t.file.path).fileName()));
    return QJsonObject{{QStringLiteral("deleted"), true}};
}

// The default is 20 entries. A limit of zero is allowed and passed on; a negative one is refused
// before the checklist id is looked at.
QJsonArray ChecklistModule::history(const Params &p) const
{
    const int limit = wholeNumber(p, QStringLiteral("limit"), 20);
    if (limit < 0)
        throw RequestError::invalid(QStringLiteral("Invalid parameter: limit must not be negative"));
    return m_sessions.history(ChecklistFolder::idParam(p), limit);
}
