/*
 * Creates, updates, marks as accessed, archives and deletes references kept as org headings with
 * properties. Parameters are checked before the file is touched, except where a check needs the
 * stored record. The edit itself runs inside the writer's retrying(), which locates or reads the
 * file again on each attempt and writes with the state that attempt saw. Changes to an existing
 * heading go through startEdit() and finish(), which settle its ID and skip the write when nothing
 * changed. After links are written, materialiseIds() gives the linked entries a stored ID.
 */
#include "halvornd/references/ReferenceChanges.h"

#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/org/OrgDates.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/org/OrgIds.h"
#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/references/FileReferenceCheck.h"
#include "halvornd/references/ReferenceEditor.h"
#include "halvornd/references/ReferenceReader.h"
#include "halvornd/server/Dispatcher.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/GtdStore.h"

#include <QJsonDocument>

namespace {

// An empty id passes, which lets linkId() hand on "" as the request to remove a link.
bool isOneId(const QString &id)
{
    for (const QChar c : id)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// An id of a link: "" removes the link. Blanks would split REF_TASKS.
std::optional<QString> linkId(const Params &p, const QString &name)
{
    const std::optional<QString> id = p.optionalId(name);
    if (id && !isOneId(*id))
        throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be one id").arg(name));
    return id;
}

// nullopt means the parameter was not given and the links stay; an empty list means they are to be
// cleared. Ids are trimmed, and blank or repeated ones dropped with the first place kept: " a",
// "b", "", "a" gives "a", "b".
std::optional<QStringList> linkIds(const Params &p, const QString &name)
{
    const std::optional<QStringList> list = p.optionalTextList(name);
    if (!list)
        return std::nullopt;
    QStringList out;
    for (const QString &raw : *list) {
        const QString id = raw.trimmed();
        if (!isOneId(id))
            throw RequestError::invalid(QStringLiteral("Invalid parameter: %1 must be a list of ids").arg(name));
        if (!id.isEmpty() && !out.contains(id))
            out << id;
    }
    return out;
}

std::optional<QString> uriOf(const Params &p)
{
    const std::optional<QString> uri = p.optionalText(QStringLiteral("uri"));
    if (!uri)
        return std::nullopt;
    // Sanitised before checkUri() sees it, so the text that is checked is the text that is
    // written.
    return OrgSanitizer::propertyValue(QStringLiteral("REF_URI"), *uri);
}

// A file reference must name an absolute path: a relative one or one with
// `..` steps would be resolved against whatever folder halvornd runs in.
void checkUri(const QString &type, const QString &uri)
{
    // A URI that names no local file, such as a web address, passes unchecked.
    if (const auto path = FileReferenceCheck::pathOf(type, uri); path && !FileReferenceCheck::isAcceptable(*path))
        throw RequestError::invalid(QStringLiteral("Invalid file path: %1").arg(uri));
}

std::optional<QString> orNone(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString now()
{
    return QString::fromUtf8(OrgDates::inactiveNow());
}

} // namespace

// The handlers are bound to this object, so it has to live as long as requests can reach them.
void ReferenceChanges::registerIn(Dispatcher &d)
{
    using K = Dispatcher::Kind;
    const QString gtd = QStringLiteral("gtd");
    d.add(gtd, QStringLiteral("create_reference"), K::Change, this, &ReferenceChanges::create);
    d.add(gtd, QStringLiteral("update_reference"), K::Change, this, &ReferenceChanges::update);
    d.add(gtd, QStringLiteral("access_reference"), K::Change, this, &ReferenceChanges::access);
    d.add(gtd, QStringLiteral("archive_reference"), K::Change, this, &ReferenceChanges::archive);
    d.add(gtd, QStringLiteral("delete_reference"), K::Change, this, &ReferenceChanges::remove);
}

// Opens the located heading for editing and settles the id it will have once written: its present
// one, or a new one when the record carries a duplicate id. The ID property is written only when
// the file does not already hold that id.
ReferenceEditor ReferenceChanges::startEdit(const ReferenceFiles::Located &at, QString &idAfter) const
{
    ReferenceEditor ed(at.file.document, at.record.heading);
    idAfter = at.record.duplicateId.isEmpty() ? at.record.id() : OrgIds::newUuid();
    if (at.record.fileId != idAfter)
        ed.setProperty(QStringLiteral("ID"), idAfter);
    // Placed after the ID so that settling it does not count as a change: a request that alters
    // nothing else leaves the file alone.
    ed.countChangesFromHere();
    return ed;
}

QString ReferenceChanges::finish(const ReferenceFiles::Located &at, ReferenceEditor &ed, const QString &idAfter, bool modified)
{
    // Nothing is written, so an id prepared by startEdit() does not exist in the file; the caller
    // gets the one the record still goes by.
    if (!ed.changed())
        return at.record.id();
    // Set after the test above, since the stamp would itself turn an empty edit into a change.
    if (modified)
        ed.setProperty(QStringLiteral("MODIFIED"), now());
    m_writer.write(at.file.path, at.file.fingerprint, ed.document().bytes());
    return idAfter;
}

// An entry without an ID property is known by a derived id. Once a reference links to it, that
// same id is written into the entry as its ID, so the link no longer depends on the derivation.
// Empty, unknown and already stored ids are skipped.
void ReferenceChanges::materialiseIds(const QStringList &ids)
{
    for (const QString &id : ids) {
        // Fetched anew for each id, because the write for the one before may have changed the
        // store.
        const auto model = m_writer.store().upToDateModel();
        const auto ref = id.isEmpty() ? std::nullopt : model->find(id);
        if (!ref || !model->entry(*ref).fileId.isEmpty())
            continue;
        try {
            m_writer.retrying([&] {
                const EntryWriter::Target t = m_writer.locate(id);
                // Checked again on what locate() just read: since the model was asked, the entry
                // may have been given an ID, or the derived id may no longer be its own.
                if (!t.entry.fileId.isEmpty() || t.entry.derivedId != id)
                    return;
                EntryEditor ed(t.document, t.heading);
                ed.setProperty(QStringLiteral("ID"), id);
                m_writer.write(t.path, t.fingerprint, ed.document().bytes());
            });
        } catch (const RequestError &) {
            // The reference is written; the link still holds the derived id.
        }
    }
}

QJsonObject ReferenceChanges::create(const Params &p)
{
    const QString type = p.requiredText(QStringLiteral("type")).trimmed().toLower();
    if (!ReferenceReader::isType(type))
        throw RequestError::invalid(QStringLiteral("Invalid reference type: %1").arg(p.requiredText(QStringLiteral("type"))));
    const QString title = p.requiredTitle(QStringLiteral("title"));
    const QString uri = uriOf(p).value_or(QString());
    checkUri(type, uri);
    const QString content = p.optionalText(QStringLiteral("content")).value_or(QString());
    const QString areaId = linkId(p, QStringLiteral("area_id")).value_or(QString());
    const QString projectId = linkId(p, QStringLiteral("project_id")).value_or(QString());
    const QStringList taskIds = linkIds(p, QStringLiteral("task_ids")).value_or(QStringList());
    const QStringList tags = p.optionalTags(QStringLiteral("tags")).value_or(QStringList());
    const QJsonValue metadataValue = p.object().value(QStringLiteral("metadata"));
    // An explicit null counts as not given: toObject() below turns it into an empty object, and no
    // REF_METADATA is written.
    if (!metadataValue.isUndefined() && !metadataValue.isNull() && !metadataValue.isObject())
        throw RequestError::invalid(QStringLiteral("Invalid parameter: metadata must be an object"));
    const QJsonObject metadata = metadataValue.toObject();
    // A new reference with at least one link starts as "filed", one without as "inbox".
    const bool linked = !areaId.isEmpty() || !projectId.isEmpty() || !taskIds.isEmpty();
    const QString status = linked ? QStringLiteral("filed") : QStringLiteral("inbox");
    // Chosen outside the retried block, so that a repeated attempt writes the same id that the
    // answer reports.
    const QString id = OrgIds::newUuid();
    const QString path = m_files.writePath();

    m_writer.retrying([&] {
        const EntryWriter::FileState file = m_writer.readFile(path);
        const OrgEditor editor;
        const OrgDocument doc = file.document.applied(
            editor.insertSubtree(file.document, {OrgEditor::InsertPoint::EndOfFile, -1}, "* " + title.toUtf8() + '\n'));
        // The new heading was inserted at the end of the file, so it has the last index.
        ReferenceEditor ed(doc, doc.headingCount() - 1);
        if (!tags.isEmpty())
            ed.setTags(tags);
        const QString stamp = now();
        ed.setProperty(QStringLiteral("ID"), id);
        ed.setProperty(QStringLiteral("REF_TYPE"), type);
        ed.setProperty(QStringLiteral("REF_URI"), orNone(uri));
        ed.setProperty(QStringLiteral("REF_STATUS"), status);
        ed.setProperty(QStringLiteral("AREA"), orNone(areaId));
        ed.setProperty(QStringLiteral("PROJECT"), orNone(projectId));
        ed.setProperty(QStringLiteral("REF_TASKS"), orNone(taskIds.join(QLatin1Char(' '))));
        // Compact JSON has no line breaks, which a property value on a single line could not hold.
        if (!metadata.isEmpty())
            ed.setProperty(QStringLiteral("REF_METADATA"),
                           QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact)));
        ed.setProperty(QStringLiteral("CREATED"), stamp);
        ed.setProperty(QStringLiteral("MODIFIED"), stamp);
        ed.setContent(content);
        m_writer.writeState(file, ed.document().bytes());
    });
    // Runs after the reference is written, so a failure here cannot lose it. An empty projectId is
    // passed along and skipped there.
    materialiseIds(QStringList{projectId} + taskIds);
    return QJsonObject{{QStringLiteral("ref_id"), id}, {QStringLiteral("id"), id}, {QStringLiteral("status"), status}};
}

// For the optional parameters, absent leaves the stored value alone while an empty text or list
// clears it. All are read before the file is located, so a malformed one fails without an attempt
// to write.
QJsonObject ReferenceChanges::update(const Params &p)
{
    const QString refId = p.requiredId(QStringLiteral("ref_id"));
    const std::optional<QString> title = p.optionalTitle(QStringLiteral("title"));
    const std::optional<QString> uri = uriOf(p);
    const std::optional<QString> content = p.optionalText(QStringLiteral("content"));
    const std::optional<QString> areaId = linkId(p, QStringLiteral("area_id"));
    const std::optional<QString> projectId = linkId(p, QStringLiteral("project_id"));
    const std::optional<QStringList> taskIds = linkIds(p, QStringLiteral("task_ids"));
    const std::optional<QStringList> tags = p.optionalTags(QStringLiteral("tags"));
    std::optional<QString> status;
    if (const auto s = p.optionalText(QStringLiteral("status"))) {
        status = s->trimmed().toLower();
        if (!ReferenceReader::isStatus(*status))
            throw RequestError::invalid(QStringLiteral("Invalid status: %1").arg(*s));
    }
    // "File": a request that names only the reference.
    const bool fileForm = !title && !uri && !content && !areaId && !projectId && !taskIds && !tags && !status;

    // Set again by each attempt, so the answer describes the one that succeeded.
    QString result;
    QString id = refId;
    bool changed = false;
    m_writer.retrying([&] {
        const ReferenceFiles::Located at = m_files.locate(refId);
        const ReferenceRecord &r = at.record;
        QString idAfter;
        ReferenceEditor ed = startEdit(at, idAfter);
        if (title)
            ed.setTitle(*title);
        if (uri) {
            // Checked here and not with the other parameters, because the type comes from the
            // stored record.
            checkUri(r.type, *uri);
            ed.setProperty(QStringLiteral("REF_URI"), orNone(*uri));
        }
        if (tags)
            ed.setTags(*tags);
        bool gained = false;
        // Sets one link property and notes whether the reference gained a link. With "" stored,
        // "p1" is a gain; sending "p1" again or clearing it with "" is not.
        auto link = [&](const QString &key, const std::optional<QString> &value, const QString &before) {
            if (!value)
                return;
            gained = gained || (!value->isEmpty() && *value != before);
            ed.setProperty(key, orNone(*value));
        };
        link(QStringLiteral("AREA"), areaId, r.areaId);
        link(QStringLiteral("PROJECT"), projectId, r.projectId);
        if (taskIds) {
            gained = gained || (!taskIds->isEmpty() && *taskIds != r.taskIds);
            ed.setProperty(QStringLiteral("REF_TASKS"), orNone(taskIds->join(QLatin1Char(' '))));
        }
        if (content)
            ed.setContent(*content);
        // A status in the request wins. Without one, only an inbox reference moves, to "filed",
        // when it gained a link or the request named nothing but the reference; an archived one
        // that gains a link stays archived.
        result = r.status;
        if (status)
            result = *status;
        else if ((fileForm || gained) && r.status == QLatin1String("inbox"))
            result = QStringLiteral("filed");
        if (result != r.status)
            ed.setProperty(QStringLiteral("REF_STATUS"), result);
        changed = ed.changed();
        id = finish(at, ed, idAfter, true);
    });
    // An unchanged reference was not written, so its linked entries are left alone too.
    if (changed)
        materialiseIds(QStringList{projectId.value_or(QString())} + taskIds.value_or(QStringList()));
    // The id can differ from the one asked for, when a duplicate was replaced; callers should go
    // on with this one.
    return QJsonObject{{QStringLiteral("ref_id"), id}, {QStringLiteral("status"), result},
                       {QStringLiteral("changed"), changed}};
}

// Records the access and, for a reference that names a local file, checks whether the target is
// still there. Other references keep their stored broken flag and reason, which are also what the
// answer reports.
QJsonObject ReferenceChanges::access(const Params &p)
{
    const QString refId = p.requiredId(QStringLiteral("ref_id"));
    bool broken = false;
    QString reason;
    QString id = refId;
    m_writer.retrying([&] {
        const ReferenceFiles::Located at = m_files.locate(refId);
        const ReferenceRecord &r = at.record;
        QString idAfter;
        ReferenceEditor ed = startEdit(at, idAfter);
        const QString stamp = now();
        ed.setProperty(QStringLiteral("ACCESSED"), stamp);
        broken = r.broken;
        reason = r.brokenReason.value_or(QString());
        const auto path = FileReferenceCheck::pathOf(r.type, r.uri.value_or(QString()));
        // A target whose folder does not answer is not known to be gone:
        // the stored flag stays, and the access alone is recorded.
        if (const auto problem = path ? FileReferenceCheck::problem(*path) : std::nullopt) {
            // An empty text is still an answer: the file is there, so BROKEN becomes "nil" and the
            // reason is dropped. "File not found" gives "t" with that text as the reason.
            reason = *problem;
            broken = !reason.isEmpty();
            ed.setProperty(QStringLiteral("LAST_VERIFIED"), stamp);
            ed.setProperty(QStringLiteral("BROKEN"), broken ? QStringLiteral("t") : QStringLiteral("nil"));
            ed.setProperty(QStringLiteral("BROKEN_REASON"), orNone(reason));
        }
        // Passes false because opening a reference does not modify it: MODIFIED keeps its old
        // time.
        id = finish(at, ed, idAfter, false);
    });
    return QJsonObject{{QStringLiteral("ref_id"), id},
                       {QStringLiteral("is_broken"), broken},
                       {QStringLiteral("broken_reason"), broken && !reason.isEmpty() ? QJsonValue(reason) : QJsonValue()}};
}

QJsonObject ReferenceChanges::archive(const Params &p)
{
    const QString refId = p.requiredId(QStringLiteral("ref_id"));
    QString id = refId;
    m_writer.retrying([&] {
        const ReferenceFiles::Located at = m_files.locate(refId);
        QString idAfter;
        ReferenceEditor ed = startEdit(at, idAfter);
        // An already archived reference is left unedited, so finish() writes nothing and MODIFIED
        // does not move; the answer is the same either way.
        if (at.record.status != QLatin1String("archived"))
            ed.setProperty(QStringLiteral("REF_STATUS"), QStringLiteral("archived"));
        id = finish(at, ed, idAfter, true);
    });
    return QJsonObject{{QStringLiteral("ref_id"), id}, {QStringLiteral("status"), QStringLiteral("archived")}};
}

QJsonObject ReferenceChanges::remove(const Params &p)
{
    const QString refId = p.requiredId(QStringLiteral("ref_id"));
    m_writer.retrying([&] {
        const ReferenceFiles::Located at = m_files.locate(refId);
        // Takes the heading with everything below it. The links are properties of that heading and
        // go with it, so no linked entry is edited.
        const OrgDocument doc = at.file.document.applied(OrgEditor().removeSubtree(at.file.document, at.record.heading));
        m_writer.write(at.file.path, at.file.fingerprint, doc.bytes());
    });
    return QJsonObject{{QStringLiteral("ref_id"), refId}, {QStringLiteral("deleted"), true}};
}
