/*
 * Answers the gtd requests that create, edit, close, delete and move entries in the org files. The
 * handlers read and check their parameters first; update, complete, cancel and remove then run the
 * write-back hook, and after that the edit goes through an EntryEditor, by way of the shared
 * EntryWriter or of m_placement. Replies made by entryReply come last, from the model as it stands
 * after the write, because an edit can shift the entry's line or give it another id. Recurrence
 * properties take a path of their own, which compares what is asked with what the entry reported
 * before the edit.
 */
#include "halvornd/gtd/GtdChanges.h"

#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/org/OrgDates.h"
#include "halvornd/org/OrgIdRegistry.h"
#include "halvornd/org/OrgIds.h"
#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/server/Dispatcher.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/DateText.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/org/OrgCookies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Takes in RECUR itself and the keys with the prefix RECUR_, in upper or lower case: recur_day
// matches, RECURRENCE does not.
bool isRecurKey(const QString &key)
{
    return key.compare(QLatin1String("RECUR"), Qt::CaseInsensitive) == 0
        || key.startsWith(QLatin1String("RECUR_"), Qt::CaseInsensitive);
}

} // namespace

GtdChanges::GtdChanges(GtdStore &store)
    : m_store(store), m_writer(store), m_placement(m_writer), m_areaRename(store, m_writer)
{
}

// The dispatcher is handed pointers to this object and to its m_areaRename, so both have to stay
// in place for as long as requests can arrive. The request name delete maps to remove because
// delete is a C++ keyword.
void GtdChanges::registerIn(Dispatcher &d)
{
    using K = Dispatcher::Kind;
    const QString gtd = QStringLiteral("gtd");
    d.add(gtd, QStringLiteral("create"), K::Change, this, &GtdChanges::create);
    d.add(gtd, QStringLiteral("update"), K::Change, this, &GtdChanges::update);
    d.add(gtd, QStringLiteral("complete"), K::Change, this, &GtdChanges::complete);
    d.add(gtd, QStringLiteral("cancel"), K::Change, this, &GtdChanges::cancel);
    d.add(gtd, QStringLiteral("delete"), K::Change, this, &GtdChanges::remove);
    d.add(gtd, QStringLiteral("set_property"), K::Change, this, &GtdChanges::setProperty);
    d.add(gtd, QStringLiteral("refile_task"), K::Change, this, &GtdChanges::refileTask);
    d.add(gtd, QStringLiteral("refile_to_area"), K::Change, this, &GtdChanges::refileToArea);
    d.add(gtd, QStringLiteral("clarify"), K::Change, this, &GtdChanges::clarify);
    d.add(gtd, QStringLiteral("reorder"), K::Change, this, &GtdChanges::reorder);
    d.add(gtd, QStringLiteral("rename_area"), K::Change, &m_areaRename, &GtdAreaRename::rename);
}

// Runs before the local edit in each caller, so an exception from the hook ends the request with
// the org file still untouched. An id the model does not find is not skipped here but goes on to
// locate.
void GtdChanges::writeBackFirst(const QString &taskId, const MirroredChange &change)
{
    if (!m_writeBack)
        return;
    // Only entries of mirror files can need one; the others skip the extra read.
    const auto model = m_store.upToDateModel();
    if (const auto ref = model->find(taskId); ref && !model->file(ref->file).isMirror)
        return;
    m_writeBack(m_writer.locate(taskId), change);
}

// Compares case-sensitively against the open and the done keywords of the settings and hands the
// state back unchanged, so it can wrap an expression. An empty state is checked like the rest, so
// callers for whom empty means "not given" test for that first.
QString GtdChanges::checkedState(const QString &state) const
{
    const GtdSettings &s = m_store.settings();
    if (!s.todoKeywords.contains(state) && !s.doneKeywords.contains(state))
        throw RequestError::invalid(QStringLiteral("Invalid state: %1").arg(state));
    return state;
}

QString GtdChanges::idAfterChange(const QString &taskId, const GtdMoves::Placed &placed) const
{
    // A derived id was written: it stays the same text. A copy reported as
    // <id>~n got an id of its own: find it at its place.
    const auto model = m_store.model();
    // An id equal to its base has no copy suffix and needs no search.
    if (OrgIdRegistry::baseId(taskId) == taskId)
        return taskId;
    // The copy's new id is not known here, so file and line identify it; placed must therefore
    // come from the write just made. When no entry starts at that line, the id sent in goes back.
    const int fi = model->fileIndex(placed.path);
    if (fi >= 0)
        for (int ei = 0; ei < model->file(fi).entries.size(); ++ei)
            if (model->file(fi).entries.at(ei).line == placed.line)
                return model->resolved({fi, ei}).taskId;
    return taskId;
}

// Reads state, file and line from the current model, so it belongs after the last write of a
// request. An id the model does not find gives a reply with task_id alone.
QJsonObject GtdChanges::entryReply(const QString &taskId) const
{
    QJsonObject o{{QStringLiteral("task_id"), taskId}};
    const auto model = m_store.model();
    if (const auto ref = model->find(taskId)) {
        o.insert(QStringLiteral("state"), model->entry(*ref).state);
        o.insert(QStringLiteral("file"), model->file(ref->file).path);
        o.insert(QStringLiteral("line"), model->entry(*ref).line);
    }
    return o;
}

// Works out the full recurrence a request asks for. A RECUR that is not blank starts a new
// repetition from empty parts; otherwise the reported parts are the base and the sent keys
// override them. With RECUR weekly and RECUR_INTERVAL 2 reported, sending RECUR daily gives daily
// with an empty interval, while sending RECUR_INTERVAL 3 gives weekly with 3.
QMap<QString, QString> GtdChanges::wantedRecurrence(const QMap<QString, QString> &reported,
                                                   const QList<QPair<QString, std::optional<QString>>> &recur)
{
    bool whole = false;
    for (const auto &[key, value] : recur)
        if (key.compare(QLatin1String("RECUR"), Qt::CaseInsensitive) == 0 && value && !value->trimmed().isEmpty())
            whole = true;
    QMap<QString, QString> wanted;
    for (const QString &key : EntryEditor::recurrenceKeys())
        wanted.insert(key, whole ? QString() : reported.value(key));
    // Keys match in upper case, and one that is not a recurrence key, such as RECUR_X, is passed
    // over. A removed key counts as an empty value.
    for (const auto &[key, value] : recur)
        if (const QString canonical = key.toUpper(); wanted.contains(canonical))
            wanted.insert(canonical, value.value_or(QString()).trimmed());
    return wanted;
}

// The maps are compared whole, so reported has to hold an entry for each recurrence key, empty
// where the entry has none: a missing key would make them unequal. Sending RECUR weekly alone to
// an entry that reports weekly with interval 2 is a real change, since the wanted interval is then
// empty.
bool GtdChanges::repeatsAsReported(const QMap<QString, QString> &reported,
                                   const QList<QPair<QString, std::optional<QString>>> &recur)
{
    for (const auto &[key, value] : recur)
        if (!EntryEditor::recurrenceKeys().contains(key.toUpper()))
            return false; // a key of its own (RECUR_X): written as asked
    return wantedRecurrence(reported, recur) == reported;
}

// Key names are checked in a pass of their own, before the first property is set. A bad flag value
// still throws in the middle of the second pass, but by then just the editor's copy has changed,
// since the caller writes after this returns.
void GtdChanges::applyProps(EntryEditor &ed, const QJsonObject &props) const
{
    bool recurTouched = false;
    bool recurSet = false;
    for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
        if (!OrgSanitizer::isValidPropertyKey(it.key()))
            throw RequestError::invalid(QStringLiteral("Invalid property name: %1").arg(it.key()));
    }
    // RECUR keys that say what the entry's replies already say (an editor
    // sending back the repetition it was shown) change nothing: the
    // repeater stays as written, an hourly one or one org alone knows
    // included.
    QList<QPair<QString, std::optional<QString>>> recur;
    for (auto it = props.constBegin(); it != props.constEnd(); ++it)
        if (isRecurKey(it.key()))
            recur.append({it.key(), Params::propertyValueOf(it.value())});
    // Read before the first setProperty, because the comparison and the later repeater sync both
    // need the recurrence as it was before this request.
    const QMap<QString, QString> reported = ed.reportedRecurrence();
    const bool recurAsReported = !recur.isEmpty() && repeatsAsReported(reported, recur);
    for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
        const QString &key = it.key();
        if (recurAsReported && isRecurKey(key))
            continue;
        std::optional<QString> value;
        if (EntryEditor::isFlagProperty(key)) {
            const auto flag = Params::flagOf(it.value());
            if (!flag)
                throw RequestError::invalid(QStringLiteral("Invalid value for %1").arg(key));
            // A flag is stored as t when on and has its property removed when off, so no "false"
            // value is written.
            value = *flag ? std::optional<QString>(QStringLiteral("t")) : std::nullopt;
        } else {
            value = Params::propertyValueOf(it.value());
        }
        if (isRecurKey(key)) {
            recurTouched = true;
            if (key.compare(QLatin1String("RECUR"), Qt::CaseInsensitive) == 0 && value)
                recurSet = true;
        }
        ed.setProperty(key, value);
    }
    if (recurSet) {
        // A new repetition carries all of its parts: the missing ones go.
        for (const char *k : {"RECUR_FROM", "RECUR_INTERVAL", "RECUR_DAY"}) {
            // Looks through the request, not the entry: props with RECUR and recur_day keep the
            // day, while RECUR_FROM and RECUR_INTERVAL are removed even if the entry had them.
            bool given = false;
            for (auto it = props.constBegin(); it != props.constEnd(); ++it)
                if (it.key().compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                    given = true;
            if (!given)
                ed.setProperty(QLatin1String(k), std::nullopt);
        }
    }
    // Comes after the property writes and gets both sides, the recurrence before the request and
    // the one asked for. Without a RECUR key, or when the keys repeat what was reported, the
    // repeater is not touched.
    if (recurTouched)
        ed.syncRepeaterFromRecur(reported, wantedRecurrence(reported, recur));
}

QJsonObject GtdChanges::create(const Params &p)
{
    const QString title = p.requiredTitle(QStringLiteral("title"));
    const QString given = p.optionalState(QStringLiteral("state")).value_or(QString());
    const QString state = checkedState(given.isEmpty() ? QStringLiteral("TODO") : given);
    const NewEntry entry{OrgIds::newUuid(), p.optionalText(QStringLiteral("outcome")),
                         p.optionalObject(QStringLiteral("props")),
                         p.optionalTags(QStringLiteral("tags")).value_or(QStringList()),
                         p.date(QStringLiteral("scheduled")), p.date(QStringLiteral("deadline"))};
    if (state == QLatin1String("PROJECT"))
        return createProject(p, title, entry);

    const QString areaId = p.optionalId(QStringLiteral("area_id")).value_or(QString());
    const QString projectId = p.optionalId(QStringLiteral("project_id")).value_or(QString());
    const QString &id = entry.id;
    const QString inbox = m_placement.writeRoot() + QStringLiteral("/Inbox.org");

    m_writer.retrying([&] {
        EntryWriter::FileState file = m_writer.readFile(inbox);
        const OrgEditor editor;
        const QByteArray heading = "* TODO " + title.toUtf8() + '\n';
        OrgDocument doc = file.document.applied(editor.insertSubtree(file.document, {OrgEditor::InsertPoint::EndOfFile, -1}, heading));
        EntryEditor::checkDeclared(doc, QStringLiteral("TODO"));
        EntryEditor ed(doc, doc.headingCount() - 1);
        if (state != QLatin1String("TODO"))
            ed.setState(state);
        // DEADLINE first, so that a new planning line reads DEADLINE, SCHEDULED.
        if (entry.deadline.isSet())
            ed.setPlanning(OrgPlanningKind::Deadline, entry.deadline.timestamp);
        if (entry.scheduled.isSet())
            ed.setPlanning(OrgPlanningKind::Scheduled, entry.scheduled.timestamp);
        writeNewEntryFields(ed, entry);
        m_writer.writeState(file, ed.document().bytes());
    });
    // The entry is already in Inbox.org at this point, so an exception from the move leaves it
    // there. A project wins over an area when both are given, and the area inbox means staying
    // put.
    if (!projectId.isEmpty())
        m_placement.toProject(id, projectId);
    else if (!areaId.isEmpty() && areaId != QLatin1String("inbox"))
        m_placement.toArea(id, areaId, nullptr);
    QJsonObject reply = entryReply(id);
    reply.insert(QStringLiteral("id"), id);
    return reply;
}

// Shared by create and createProject. The request's props come after OUTCOME and AREA, so where
// both name one of these keys, the value in props is set last. A blank outcome or an empty area
// writes no property.
void GtdChanges::writeNewEntryFields(EntryEditor &ed, const NewEntry &entry, const QString &area) const
{
    ed.setProperty(QStringLiteral("ID"), entry.id);
    ed.setProperty(QStringLiteral("CREATED"), QString::fromUtf8(OrgDates::inactiveNow()));
    if (entry.outcome && !entry.outcome->trimmed().isEmpty())
        ed.setProperty(QStringLiteral("OUTCOME"), *entry.outcome);
    if (!area.isEmpty())
        ed.setProperty(QStringLiteral("AREA"), area);
    if (entry.props)
        applyProps(ed, *entry.props);
    if (!entry.tags.isEmpty())
        ed.setTags(entry.tags);
}

// Gives the project a file of its own, in the folder of a known area or else in Projects. An area
// id the settings do not know is kept as an AREA property on the heading, since the folder cannot
// tell it; an empty id or inbox leaves no such property.
QJsonObject GtdChanges::createProject(const Params &p, const QString &title, const NewEntry &entry)
{
    const QString areaId = p.optionalId(QStringLiteral("area_id")).value_or(QString()).trimmed();
    const QString root = m_placement.writeRoot();
    const AreaConfig *area = (areaId.isEmpty() || areaId == QLatin1String("inbox")) ? nullptr : m_store.settings().area(areaId);
    QString folder = root + (area ? QLatin1Char('/') + QDir::cleanPath(area->dir) : QStringLiteral("/Projects"));
    const bool unknownArea = !area && !areaId.isEmpty() && areaId != QLatin1String("inbox");
    // Statistics cookies are left out of the file name, so "Garden [1/3]" and "Garden" lead to the
    // same slug.
    const QString slug = OrgSanitizer::slug(OrgCookies::withoutCookies(title));

    m_writer.retrying([&] {
        // The name is chosen inside the retried block, so a new attempt sees files that have
        // appeared meanwhile. With garden.org and garden-2.org present, the loop stops at
        // garden-3.org.
        QString path = folder + QLatin1Char('/') + slug + QStringLiteral(".org");
        for (int n = 2; QFile::exists(path); ++n)
            path = folder + QLatin1Char('/') + slug + QStringLiteral("-%1.org").arg(n);
        EntryWriter::FileState file;
        file.path = path;
        // No file was read, so the state is filled in by hand; exists = false tells writeState
        // that it starts from nothing.
        file.exists = false;
        QString headingTitle = title;
        // A project heading gets a counter to be filled in later, unless the title brings its own:
        // "Garden" becomes "Garden [0/0]", "Garden [1/3]" stays.
        if (!OrgCookies::contains(headingTitle))
            headingTitle += QStringLiteral(" [0/0]");
        OrgDocument doc(QByteArray("* PROJECT ") + headingTitle.toUtf8() + '\n');
        EntryEditor ed(doc, 0);
        // Rebuilt from the date alone, so a time of day in the deadline is dropped, while the
        // scheduled date below keeps its own.
        if (entry.deadline.isSet())
            ed.setPlanning(OrgPlanningKind::Deadline, OrgTimestamp(entry.deadline.timestamp.date()));
        if (entry.scheduled.isSet())
            ed.setPlanning(OrgPlanningKind::Scheduled, entry.scheduled.timestamp);
        writeNewEntryFields(ed, entry, unknownArea ? areaId : QString());
        m_writer.writeState(file, ed.document().bytes());
    });
    QJsonObject reply = entryReply(entry.id);
    reply.insert(QStringLiteral("id"), entry.id);
    return reply;
}

// Takes a partial change: a parameter that is not sent leaves its part of the entry alone. Fields
// are edited in place first, then the entry is moved, and the reply's changed flag covers both
// steps.
QJsonObject GtdChanges::update(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    const std::optional<QString> state = p.optionalState(QStringLiteral("state"));
    if (state && !state->isEmpty())
        checkedState(*state);
    const std::optional<QString> title = p.optionalTitle(QStringLiteral("title"));
    const std::optional<QString> description = p.optionalText(QStringLiteral("description"));
    const std::optional<bool> focus = p.optionalFlag(QStringLiteral("focus"));
    const std::optional<QStringList> tags = p.optionalTags(QStringLiteral("tags"));
    const DateInput scheduled = p.date(QStringLiteral("scheduled"));
    const DateInput deadline = p.date(QStringLiteral("deadline"));
    const std::optional<QJsonObject> props = p.optionalObject(QStringLiteral("props"));
    const std::optional<QString> projectId = p.optionalId(QStringLiteral("project_id"));
    const std::optional<QString> areaId = p.optionalId(QStringLiteral("area_id"));
    // applyProps checks the names too, but it runs after the write-back; checking here refuses a
    // bad name before the hook has been called.
    if (props)
        for (auto it = props->constBegin(); it != props->constEnd(); ++it)
            if (!OrgSanitizer::isValidPropertyKey(it.key()))
                throw RequestError::invalid(QStringLiteral("Invalid property name: %1").arg(it.key()));

    MirroredChange mirrored;
    // Just the closing state, the title and the deadline are passed on; a request with none of
    // them skips the hook.
    mirrored.closes = state && (*state == QLatin1String("DONE") || *state == QLatin1String("CANCELLED"));
    mirrored.title = title;
    mirrored.deadline = deadline;
    if (mirrored.closes || mirrored.title || mirrored.deadline.isPresent())
        writeBackFirst(taskId, mirrored);

    // Touches nothing but ed and reads the parameters without altering them, so it can run again
    // on a freshly read document.
    auto edits = [&](EntryEditor &ed) {
        // Sending back the current state does nothing, so a DONE entry is not completed a second
        // time. DONE goes through complete(), which also handles repeating entries.
        if (state && !state->isEmpty() && *state != ed.keyword()) {
            if (*state == QLatin1String("DONE"))
                ed.complete();
            else
                ed.setState(*state);
        }
        if (title)
            ed.setTitle(*title);
        if (description)
            ed.setProperty(QStringLiteral("DESCRIPTION"), description->isEmpty() ? std::nullopt : description);
        if (focus)
            ed.setProperty(QStringLiteral("FOCUS"), *focus ? std::optional<QString>(QStringLiteral("t")) : std::nullopt);
        if (tags)
            ed.setTags(*tags);
        // A date has three cases: set gives a new day, present but not set removes the planning,
        // and absent leaves it as it is.
        if (deadline.isSet())
            ed.setPlanningDay(OrgPlanningKind::Deadline, deadline.timestamp);
        else if (deadline.isPresent())
            ed.setPlanning(OrgPlanningKind::Deadline, std::nullopt);
        if (scheduled.isSet())
            ed.setPlanningDay(OrgPlanningKind::Scheduled, scheduled.timestamp);
        else if (scheduled.isPresent())
            ed.setPlanning(OrgPlanningKind::Scheduled, std::nullopt);
        // Follows description and focus, so a DESCRIPTION or FOCUS in props overrides the
        // parameter of that name.
        if (props)
            applyProps(ed, *props);
        if (state && ed.changed())
            ed.updateParentCookies();
    };
    bool changed = false;
    const GtdMoves::Placed placed = m_placement.editInPlace(taskId, edits, &changed);
    // Without a write no new id can have been given, so the lookup is left out.
    const QString id = changed ? idAfterChange(taskId, placed) : taskId;
    // Where the entry is and what it belongs to: a project or area that is
    // already the entry's is no change.
    auto placeOf = [this](const QString &entryId) {
        const auto model = m_store.model();
        const auto ref = model->find(entryId);
        if (!ref)
            return QStringList();
        const GtdModel::Resolved &r = model->resolved(*ref);
        return QStringList{model->file(ref->file).path, QString::number(model->entry(*ref).line),
                           r.project.isValid() ? model->resolved(r.project).taskId : QString(), r.areaId};
    };
    if (projectId || areaId) {
        // Taken after the edit and with the id valid from then on, so the comparison shows the
        // move alone. An entry sent to the project it is already in, and left on its line, gives
        // equal lists and does not count as changed.
        const QStringList before = placeOf(id);
        if (projectId) {
            if (projectId->isEmpty())
                m_placement.detach(id);
            else
                m_placement.toProject(id, *projectId);
        }
        // With both given, the area move runs second, on the place the project move has left. An
        // empty project_id detaches the entry, and an empty area_id is passed on as it is.
        if (areaId)
            m_placement.toArea(id, *areaId, nullptr);
        changed = changed || placeOf(id) != before;
    }
    QJsonObject reply = entryReply(id);
    reply.insert(QStringLiteral("changed"), changed);
    return reply;
}

// An entry that is already done is left as it is: the reply then has repeated false and the
// completed_at it already had. For one completed now, the dates come from the model after the
// write.
QJsonObject GtdChanges::complete(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    writeBackFirst(taskId, MirroredChange{.closes = true});
    bool repeated = false;
    const QString id = idAfterChange(taskId, m_placement.editInPlace(taskId, [&](EntryEditor &ed) {
        if (ed.isDone())
            return;
        repeated = ed.complete();
        ed.updateParentCookies();
    }));
    QJsonObject reply = entryReply(id);
    const auto model = m_store.model();
    reply.insert(QStringLiteral("repeated"), repeated);
    if (const auto ref = model->find(id)) {
        const TaskEntry &e = model->entry(*ref);
        reply.insert(QStringLiteral("completed_at"), DateText::replyOrNull(e.closed));
        // After a repeat the entry lives on, so the caller gets its planning dates along with the
        // reply.
        if (repeated) {
            reply.insert(QStringLiteral("scheduled"), DateText::replyOrNull(e.scheduled));
            reply.insert(QStringLiteral("deadline"), DateText::replyOrNull(e.deadline));
        }
    }
    return reply;
}

// Unlike complete, this sets the state without asking whether the entry is done already.
// completed_at is read back from the model, and is absent if the id is not found there.
QJsonObject GtdChanges::cancel(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    writeBackFirst(taskId, MirroredChange{.closes = true});
    const QString id = idAfterChange(taskId, m_placement.editInPlace(taskId, [&](EntryEditor &ed) {
        ed.setState(QStringLiteral("CANCELLED"));
        ed.updateParentCookies();
    }));
    QJsonObject reply = entryReply(id);
    if (const auto ref = m_store.model()->find(id))
        reply.insert(QStringLiteral("completed_at"), DateText::replyOrNull(m_store.model()->entry(*ref).closed));
    return reply;
}

// Deletes softly unless hard is sent: the subtree moves to ArchiveDeleted.org in its workspace
// root, with notes on when and from where. A hard delete cuts it out of the file. The write-back
// runs before either.
QJsonObject GtdChanges::remove(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    const bool hard = p.optionalFlag(QStringLiteral("hard")).value_or(false);
    writeBackFirst(taskId, MirroredChange{.remove = true});
    GtdMoves moves(m_writer);
    if (hard) {
        m_writer.retrying([&] {
            // Located anew in each attempt, so heading index, document and fingerprint belong to
            // the same read; an index from an earlier read could point at another subtree.
            const EntryWriter::Target t = m_writer.locate(taskId);
            const OrgEditor editor;
            OrgDocument doc = t.document.applied(editor.removeSubtree(t.document, t.heading));
            // The project's cookie is updated on the document that already lacks the subtree, so
            // the removed entry is not counted. The project's id comes from the model of the same
            // read.
            if (t.entry.projectEntry >= 0)
                doc = moves.withCookieUpdated(doc, t.path, t.model->resolved(t.model->resolved(t.ref).project).taskId);
            m_writer.write(t.path, t.fingerprint, doc);
        });
    } else {
        const EntryWriter::Target t = m_writer.locate(taskId);
        QString rel;
        m_store.workspaceOf(t.path, &rel);
        // Cuts the relative path and the slash before it off the full path: /org/gtd/a.org has 14
        // characters and gtd/a.org has 9, so the first 4 remain, /org.
        const QString root = t.path.left(t.path.size() - rel.size() - 1);
        const QString dest = root + QStringLiteral("/ArchiveDeleted.org");
        m_writer.retrying([&] {
            const EntryWriter::Target target = m_writer.locate(taskId);
            EntryEditor ed(target.document, target.heading);
            ed.setProperty(QStringLiteral("DELETED_AT"), QString::fromUtf8(OrgDates::inactiveNow()));
            ed.setProperty(QStringLiteral("DELETED_FROM"), rel);
            QString entryId = target.entry.fileId;
            // An entry without an ID property gets its derived id written down before the move, so
            // it can still be found by that id in the archive.
            if (entryId.isEmpty()) {
                entryId = target.entry.derivedId;
                ed.setProperty(QStringLiteral("ID"), entryId);
            }
            return moves.move(target, ed.document(), target.heading, entryId, dest, {OrgEditor::InsertPoint::EndOfFile, -1});
        });
    }
    return QJsonObject{{QStringLiteral("task_id"), taskId}, {QStringLiteral("deleted"), true}, {QStringLiteral("hard"), hard}};
}

// Sets or removes one property. A request with focus and no property is a short form for FOCUS,
// where a flag that is off removes the property; if property is sent, focus is ignored.
QJsonObject GtdChanges::setProperty(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    QString key;
    std::optional<QString> value;
    if (!p.has(QStringLiteral("property")) && p.has(QStringLiteral("focus"))) {
        key = QStringLiteral("FOCUS");
        value = p.optionalFlag(QStringLiteral("focus")).value_or(false) ? std::optional<QString>(QStringLiteral("t")) : std::nullopt;
    } else {
        key = p.requiredText(QStringLiteral("property")).trimmed();
        if (!OrgSanitizer::isValidPropertyKey(key))
            throw RequestError::invalid(QStringLiteral("Invalid property name: %1").arg(key));
        const QJsonValue raw = p.object().value(QStringLiteral("value"));
        if (EntryEditor::isFlagProperty(key)) {
            const auto flag = Params::flagOf(raw);
            if (!flag)
                throw RequestError::invalid(QStringLiteral("Invalid value for %1").arg(key));
            value = *flag ? std::optional<QString>(QStringLiteral("t")) : std::nullopt;
        } else {
            value = Params::propertyValueOf(raw);
        }
    }
    const QString id = idAfterChange(taskId, m_placement.editInPlace(taskId, [&](EntryEditor &ed) {
        const QMap<QString, QString> reported = ed.reportedRecurrence();
        // A recurrence key that says what the entry already reports leaves the editor unchanged,
        // so the repeater keeps its written form.
        if (isRecurKey(key) && repeatsAsReported(reported, {{key, value}}))
            return;
        ed.setProperty(key, value);
        if (isRecurKey(key))
            ed.syncRepeaterFromRecur(reported, wantedRecurrence(reported, {{key, value}}));
    }));
    // The value is answered after OrgSanitizer::propertyValue, so it can differ from the text sent
    // in; a removed property is answered as null.
    return QJsonObject{{QStringLiteral("task_id"), id},
                       {QStringLiteral("property"), key},
                       {QStringLiteral("value"), value ? QJsonValue(OrgSanitizer::propertyValue(key, *value)) : QJsonValue()}};
}

QJsonObject GtdChanges::refileTask(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    const QString projectId = p.requiredId(QStringLiteral("project_id"));
    // An empty id is refused here, whereas in update it means taking the entry out of its project.
    if (projectId.isEmpty())
        throw RequestError::notFound(QStringLiteral("Project not found: "));
    const GtdMoves::Placed placed = m_placement.toProject(taskId, projectId);
    return QJsonObject{{QStringLiteral("task_id"), taskId}, {QStringLiteral("project_id"), projectId},
                       {QStringLiteral("file"), placed.path}, {QStringLiteral("line"), placed.line}};
}

QJsonObject GtdChanges::refileToArea(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    const QString areaId = p.optionalId(QStringLiteral("area_id")).value_or(QString());
    // A missing area_id and an empty one differ: the missing one is an error, the empty one is
    // handed to toArea.
    if (!p.has(QStringLiteral("area_id")))
        throw RequestError::missing(QStringLiteral("area_id"));
    bool known = true;
    const GtdMoves::Placed placed = m_placement.toArea(taskId, areaId, &known);
    QJsonObject reply{{QStringLiteral("task_id"), taskId}, {QStringLiteral("area_id"), areaId},
                      {QStringLiteral("file"), placed.path}, {QStringLiteral("line"), placed.line}};
    // The move stands even when toArea reports the area as unknown; area_known appears in the
    // reply in that case alone.
    if (!known)
        reply.insert(QStringLiteral("area_known"), false);
    return reply;
}

// Settles state, dates, note and place of an entry in one request. The edits are handed to the
// placement call, so they travel with the move and need no separate write here.
QJsonObject GtdChanges::clarify(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    // The throw sits inside the conditional, so a missing or empty state is answered as missing
    // before checkedState could call it invalid.
    const QString state = checkedState(p.optionalState(QStringLiteral("state")).value_or(QString()).isEmpty()
                                           ? throw RequestError::missing(QStringLiteral("state"))
                                           : *p.optionalState(QStringLiteral("state")));
    const QString areaId = p.optionalId(QStringLiteral("area_id")).value_or(QString());
    const QString projectId = p.optionalId(QStringLiteral("project_id")).value_or(QString());
    const QString areaDir = p.optionalText(QStringLiteral("area_dir")).value_or(QString()).trimmed();
    const QString note = p.optionalText(QStringLiteral("note")).value_or(QString());
    const DateInput scheduled = p.date(QStringLiteral("scheduled"));
    const DateInput deadline = p.date(QStringLiteral("deadline"));

    auto edits = [&](EntryEditor &ed) {
        if (state != ed.keyword()) {
            if (state == QLatin1String("DONE"))
                ed.complete();
            else
                ed.setState(state);
        }
        // Unlike update, a date that is sent but not set leaves the existing planning alone.
        if (deadline.isSet())
            ed.setPlanning(OrgPlanningKind::Deadline, deadline.timestamp);
        if (scheduled.isSet())
            ed.setPlanning(OrgPlanningKind::Scheduled, scheduled.timestamp);
        if (!note.trimmed().isEmpty())
            ed.appendBody(note);
    };
    GtdMoves::Placed placed;
    // The first match decides: project, then an area the settings know, then a folder, then
    // staying in place. An unknown area_id with an area_dir therefore goes by the folder, and
    // without one the entry is edited where it is.
    if (!projectId.isEmpty())
        placed = m_placement.toProject(taskId, projectId, edits);
    else if (!areaId.isEmpty() && areaId != QLatin1String("inbox") && m_store.settings().area(areaId))
        placed = m_placement.toArea(taskId, areaId, nullptr, edits);
    else if (!areaDir.isEmpty())
        placed = m_placement.toAreaDir(taskId, areaDir, edits);
    else
        placed = m_placement.editInPlace(taskId, edits);
    const auto model = m_store.model();
    QJsonObject reply{{QStringLiteral("task_id"), taskId}, {QStringLiteral("state"), state},
                      {QStringLiteral("file"), placed.path}, {QStringLiteral("line"), placed.line}};
    // The model's answer is preferred because the final place decides the area and project; the
    // ids from the request stand in when the entry is not found under taskId.
    if (const auto ref = model->find(taskId)) {
        const GtdModel::Resolved &r = model->resolved(*ref);
        reply.insert(QStringLiteral("area_id"), r.areaId);
        reply.insert(QStringLiteral("project_id"), r.project.isValid() ? model->resolved(r.project).taskId : QString());
    } else {
        reply.insert(QStringLiteral("area_id"), areaId);
        reply.insert(QStringLiteral("project_id"), projectId);
    }
    return reply;
}

// after_task_id and project_id may be left out and then reach m_placement as empty strings. The
// reply takes file and line from the placement result, without a look at the model.
QJsonObject GtdChanges::reorder(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    const QString after = p.optionalId(QStringLiteral("after_task_id")).value_or(QString());
    const QString projectId = p.optionalId(QStringLiteral("project_id")).value_or(QString());
    const GtdMoves::Placed placed = m_placement.reorder(taskId, after, projectId);
    return QJsonObject{{QStringLiteral("task_id"), taskId}, {QStringLiteral("file"), placed.path},
                       {QStringLiteral("line"), placed.line}};
}
