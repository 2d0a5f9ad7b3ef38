/*
 * Moves entries from the GTD files into a workspace's archive file and back, and lists what is
 * archived. Archiving stamps the entry with ARCHIVE_ properties that record where it came from;
 * restoring reads them to choose a destination and takes them off again. Both directions edit a
 * copy through EntryEditor and hand the document as read, together with the edited one, to
 * SubtreeTransfer. Each does so inside the writer's retrying(), and looks up files, headings and
 * properties within that lambda, so that no heading index is carried from one run into another.
 */
#include "halvornd/gtd/GtdArchive.h"

#include "orgtext/ReminderMirrorMark.h"
#include "halvornd/gtd/ArchiveReader.h"
#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/org/OrgDates.h"
#include "halvornd/server/Dispatcher.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/org/OrgCookies.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The entry's category: a CATEGORY property (own or inherited), #+CATEGORY,
// else the file's name without .org, as org computes it.
QString categoryOf(const OrgDocument &doc, int h, const QString &path)
{
    // The walk starts at the entry itself, so the nearest heading wins. A blank CATEGORY counts as
    // absent and the search goes on upwards.
    for (int at = h; at >= 0; at = doc.heading(at).parent)
        if (const auto c = doc.propertyValue(at, "CATEGORY"); c && !c->trimmed().isEmpty())
            return c->trimmed();
    if (const auto c = doc.fileKeyword("CATEGORY"); c && !c->trimmed().isEmpty())
        return c->trimmed();
    // Only the last suffix is cut: "work.home.org" gives "work.home".
    return QFileInfo(path).completeBaseName();
}

// Finds the first heading, in document order, whose full path including its own title matches
// `key`; -1 when there is none. `key` must already have gone through outlineKey(), since only the
// document's side is normalised here.
int headingAtOutline(const OrgDocument &doc, const QString &key)
{
    for (int h = 0; h < doc.headingCount(); ++h) {
        QString path = doc.title(h);
        for (int p = doc.heading(h).parent; p >= 0; p = doc.heading(p).parent)
            path = doc.title(p) + QLatin1Char('/') + path;
        if (GtdArchive::outlineKey(path) == key)
            return h;
    }
    return -1;
}

} // namespace

GtdArchive::GtdArchive(GtdStore &store)
    : m_store(store), m_writer(store), m_transfer(m_writer)
{
}

void GtdArchive::registerIn(Dispatcher &d)
{
    using K = Dispatcher::Kind;
    const QString gtd = QStringLiteral("gtd");
    auto archive = [this](const QJsonObject &params) -> QJsonValue { return this->archive(Params(params)); };
    // The three names share one handler, which treats a project and a task alike.
    for (const char *cmd : {"archive", "archive_task", "archive_project"})
        d.add(gtd, QLatin1String(cmd), K::Change, archive);
    d.add(gtd, QStringLiteral("restore_from_archive"), K::Change,
          [this](const QJsonObject &params) -> QJsonValue { return restore(Params(params)); });
    for (const char *cmd : {"archived", "list_archive"})
        d.add(gtd, QLatin1String(cmd), K::Read, [this](const QJsonObject &) -> QJsonValue { return list(); });
}

QJsonArray GtdArchive::list() const
{
    const auto model = m_store.upToDateModel();
    return ArchiveReader(model->settings()).entries();
}

// Titles of the ancestors, outermost first, without the entry's own: an entry under Kitchen in
// House gives "House/Kitchen", the path by which headingAtOutline() later finds the parent. A
// top-level entry gives an empty string, which restoring takes as the end of the file.
QString GtdArchive::outlinePath(const OrgDocument &doc, int h)
{
    QStringList titles;
    for (int p = doc.heading(h).parent; p >= 0; p = doc.heading(p).parent)
        titles.prepend(doc.title(p));
    return titles.join(QLatin1Char('/'));
}

// Makes a recorded path comparable with a current one. Statistics cookies go, because their counts
// may have moved on since the entry was archived, and so does the space around slashes: "House
// [1/3] / Kitchen" becomes "House/Kitchen". Cookies are removed first, so that a space left in
// front of a slash is dropped too.
QString GtdArchive::outlineKey(const QString &path)
{
    static const QRegularExpression slash(QStringLiteral(R"(\s*/\s*)"));
    QString key = OrgCookies::withoutCookiesOnly(path);
    key.replace(slash, QStringLiteral("/"));
    return key.simplified();
}

QJsonObject GtdArchive::archive(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    QString entryId;
    QString archiveFile;
    // The reply's values are set anew in each run, so they describe the last one.
    m_writer.retrying([&] {
        const EntryWriter::Target t = m_writer.locate(taskId);
        if (ReminderMirrorMark::isIn(t.document.bytes())) // the mirror refresh owns these entries
            throw RequestError(QStringLiteral("unsupported"), QStringLiteral("Mirrored reminders cannot be archived"));
        const GtdSettings &settings = t.model->settings();
        const int ws = m_store.workspaceOf(t.path);
        // A file that belongs to no workspace is archived with the first one.
        archiveFile = ArchiveReader::archivePath(settings.workspaces.at(ws < 0 ? 0 : ws));
        const int h = t.heading;

        OrgDocument doc = t.document;
        // A done entry without CLOSED gets the present time, while an open one is archived without
        // it. This comes before the editor is made, so that `doc` and the editor start from the
        // same text.
        if (doc.heading(h).done && !doc.planningTimestamp(h, OrgPlanningKind::Closed))
            doc = doc.applied(OrgEditor().setPlanning(doc, h, OrgPlanningKind::Closed, OrgDates::inactiveNow()));
        EntryEditor ed(doc, h);
        entryId = t.entry.id();
        // The properties in one pass over the file, not a parse of it each.
        QList<QPair<QString, std::optional<QString>>> properties;
        // An entry that still needs an ID property gets it written here, and the reply then names
        // that id.
        if (const QString id = EntryWriter::idToMaterialise(t); !id.isEmpty()) {
            properties.append({QStringLiteral("ID"), id});
            entryId = id;
        }
        const QByteArray now = OrgDates::inactiveNow();
        const GtdModel::Resolved &r = t.model->resolved(t.ref);
        // The brackets are cut off: "[2024-05-01 Wed 10:30]" is stored as "2024-05-01 Wed 10:30".
        properties.append({QStringLiteral("ARCHIVE_TIME"), QString::fromUtf8(now.mid(1, now.size() - 2))});
        properties.append({QStringLiteral("ARCHIVE_FILE"), ArchiveReader::abbreviated(t.path)});
        properties.append({QStringLiteral("ARCHIVE_OLPATH"), outlinePath(doc, h)});
        properties.append({QStringLiteral("ARCHIVE_CATEGORY"), categoryOf(doc, h, t.path)});
        properties.append({QStringLiteral("ARCHIVE_TODO"), doc.keyword(h)});
        // Restoring looks for an open project of this title when the file in ARCHIVE_FILE cannot
        // take the entry back.
        properties.append({QStringLiteral("ARCHIVE_FROM"), r.project.isValid() ? t.model->projectTitle(r.project)
                                                                              : QFileInfo(t.path).completeBaseName()});
        properties.append({QStringLiteral("ARCHIVE_AREA"), r.areaId});
        properties.append({QStringLiteral("ARCHIVE_BY"), QStringLiteral("halvornd")});
        ed.setProperties(properties);

        SubtreeTransfer::Move move;
        move.sourcePath = t.path;
        move.sourceFingerprint = t.fingerprint;
        move.original = t.document;
        // `heading` serves both documents, since none of the edits above adds or removes a
        // heading.
        move.edited = ed.document();
        move.heading = h;
        // The id the entry had before the edits; `entryId` may already be the newly written one.
        move.originalId = t.entry.id();
        move.destPath = archiveFile;
        move.where = [](const OrgDocument &) {
            return std::optional<OrgEditor::InsertPoint>(OrgEditor::InsertPoint{OrgEditor::InsertPoint::EndOfFile, -1});
        };
        m_transfer.run(move);
    });
    return QJsonObject{{QStringLiteral("task_id"), entryId}, {QStringLiteral("archived"), true},
                       {QStringLiteral("archive_file"), archiveFile}};
}

// Decides whether the path recorded in ARCHIVE_FILE can take the entry back; false sends
// restoreDestination() on to the project or the inbox.
bool GtdArchive::restorableFile(const QString &path) const
{
    QString rel;
    if (path.isEmpty() || m_store.workspaceOf(path, &rel) < 0 || !GtdStore::isIndexedPath(rel))
        return false; // never outside the active roots, never into an archive
    const QFileInfo info(path);
    return info.isFile();
}

// Tries, in turn, the old parent in the original file, the end of that file, an open project with
// the recorded title, and the inbox. The result carries a function rather than a heading index,
// because an index holds only for the document it was found in.
GtdArchive::Destination GtdArchive::restoreDestination(const OrgDocument &archive, int h, const QString &archivePath)
{
    auto prop = [&](const char *key) { return archive.propertyValue(h, key).value_or(QString()).trimmed(); };
    const QString file = ArchiveReader::expandArchiveFile(prop("ARCHIVE_FILE"), archivePath);
    const EntryWriter::FileState state = restorableFile(file) ? m_writer.readFile(file) : EntryWriter::FileState();
    // A mirror file is passed over even when it exists, just as archive() takes no entry out of
    // one.
    if (state.exists && !ReminderMirrorMark::isIn(state.document.bytes())) {
        const QString olpath = prop("ARCHIVE_OLPATH");
        const QString key = outlineKey(olpath);
        // When the old parent is gone, the entry still goes to its original file, at the end, and
        // not to a project.
        if (!olpath.isEmpty() && headingAtOutline(state.document, key) >= 0)
            return {file, [key](const OrgDocument &doc) -> std::optional<OrgEditor::InsertPoint> {
                        // Searched again in the document passed in; if the parent has vanished by
                        // then, the answer is no place at all.
                        const int parent = headingAtOutline(doc, key);
                        if (parent < 0)
                            return std::nullopt;
                        return OrgEditor::InsertPoint{OrgEditor::InsertPoint::LastChild, parent};
                    }};
        return {file, [](const OrgDocument &) {
                    return std::optional<OrgEditor::InsertPoint>(OrgEditor::InsertPoint{OrgEditor::InsertPoint::EndOfFile, -1});
                }};
    }
    const auto model = m_store.upToDateModel();
    const QString from = prop("ARCHIVE_FROM");
    if (!from.isEmpty()) {
        const QString wanted = from.simplified();
        std::optional<GtdModel::Ref> found;
        // The callback cannot end the walk, so `!found` keeps the first match when several
        // projects share the title.
        model->forEach([&](GtdModel::Ref ref) {
            const TaskEntry &e = model->entry(ref);
            if (!found && e.isProject && e.isOpen() && !model->file(ref.file).isMirror
                && OrgCookies::withoutCookies(e.title).simplified() == wanted)
                found = ref;
        });
        if (found) {
            const QString path = model->file(found->file).path;
            const QString projectId = model->resolved(*found).taskId;
            // Captured by value along with the path and the id, because the returned function
            // outlives these locals.
            GtdMoves moves(m_writer);
            return {path, [moves, path, projectId](const OrgDocument &doc) -> std::optional<OrgEditor::InsertPoint> {
                        const int parent = moves.headingById(doc, path, projectId);
                        if (parent < 0)
                            return std::nullopt;
                        return OrgEditor::InsertPoint{OrgEditor::InsertPoint::LastChild, parent};
                    }};
        }
    }
    // The inbox is that of the first workspace, whichever archive held the entry. The closing
    // `true` marks the destination as the inbox, which restore() checks before writing AREA.
    const QString inbox = model->settings().workspaces.value(0).root + QStringLiteral("/Inbox.org");
    return {inbox,
            [](const OrgDocument &) {
                return std::optional<OrgEditor::InsertPoint>(OrgEditor::InsertPoint{OrgEditor::InsertPoint::EndOfFile, -1});
            },
            true};
}

QJsonObject GtdArchive::restore(const Params &p)
{
    const QString taskId = p.requiredId(QStringLiteral("task_id"));
    if (taskId.isEmpty())
        throw RequestError::notFound(QStringLiteral("Task not found: "));
    QJsonObject reply;
    m_writer.retrying([&] {
        const auto model = m_store.upToDateModel();
        EntryWriter::FileState archive;
        int h = -1;
        // Stops at the first archive that holds the id, leaving `archive` and `h` as a matching
        // pair for the steps below.
        for (const Workspace &w : model->settings().workspaces) {
            archive = m_writer.readFile(ArchiveReader::archivePath(w));
            if (!archive.exists)
                continue;
            h = ArchiveReader::levelOneHeading(archive.document, ArchiveReader::ids(archive.document, w), taskId);
            if (h >= 0)
                break;
        }
        if (h < 0)
            throw RequestError::notFound(QStringLiteral("Task not found: %1").arg(taskId));
        // Chosen from the unedited document, as the edited one no longer has the ARCHIVE_
        // properties this relies on.
        const Destination dest = restoreDestination(archive.document, h, archive.path);

        const OrgDocument &doc = archive.document;
        EntryEditor ed(doc, h);
        QList<QPair<QString, std::optional<QString>>> properties;
        if (doc.propertyValue(h, "ID").value_or(QString()).trimmed().isEmpty())
            properties.append({QStringLiteral("ID"), taskId}); // the id the client holds stays valid
        const QString area = doc.propertyValue(h, "ARCHIVE_AREA").value_or(QString()).trimmed();
        // An AREA the entry already has is left as it is.
        if (dest.inbox && !area.isEmpty() && !doc.property(h, "AREA"))
            properties.append({QStringLiteral("AREA"), area}); // the inbox does not imply the area
        // Goes by the prefix and not by the names archive() writes, so ARCHIVE_ properties from
        // elsewhere are removed as well. An empty optional removes the property.
        for (const OrgProperty &prop : doc.properties(h)) {
            const QString key = doc.string(prop.key);
            if (key.startsWith(QLatin1String("ARCHIVE_"), Qt::CaseInsensitive))
                properties.append({key, std::nullopt});
        }
        ed.setProperties(properties);

        SubtreeTransfer::Move move;
        move.sourcePath = archive.path;
        move.sourceFingerprint = archive.fingerprint;
        move.original = doc;
        move.edited = ed.document();
        move.heading = h;
        move.originalId = taskId;
        move.destPath = dest.path;
        move.where = dest.where;
        const GtdMoves::Placed placed = m_transfer.run(move);
        // File and line come from the finished move, not from the planned destination.
        reply = QJsonObject{{QStringLiteral("restored"), true}, {QStringLiteral("task_id"), taskId},
                            {QStringLiteral("file"), placed.path}, {QStringLiteral("line"), placed.line}};
    });
    return reply;
}
