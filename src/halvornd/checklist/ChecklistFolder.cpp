/*
 * Locates and reads the template and run files below the first workspace's root. Folder listings
 * and file reads are both bounded in time, and a file system that does not answer becomes an io
 * error. Lookups start from a listing: resolve() parses the templates through all() and compares
 * ids, and findSession() parses one runs file after another until the session turns up. Results
 * carry the file state they were read from, so that a later write can pass on its fingerprint.
 */
#include "halvornd/checklist/ChecklistFolder.h"

#include "halvornd/checklist/ChecklistParser.h"
#include "halvornd/org/OrgFileWriter.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/GtdStore.h"
#include "platform/BoundedFileAccess.h"

#include <QDir>
#include <QFileInfo>

QString ChecklistFolder::dir() const
{
    const auto &ws = m_store.settings().workspaces;
    return (ws.isEmpty() ? QString() : ws.first().root) + QStringLiteral("/Checklists");
}

QString ChecklistFolder::runsDir() const
{
    return dir() + QStringLiteral("/Runs");
}

QString ChecklistFolder::runsFile(const QString &slug) const
{
    return runsDir() + QLatin1Char('/') + slug + QStringLiteral(".org");
}

QString ChecklistFolder::workspaceId() const
{
    const auto &ws = m_store.settings().workspaces;
    return ws.isEmpty() ? QStringLiteral("default") : ws.first().id;
}

// An `id` that is blank after trimming is treated like an absent one and falls through to
// `checklist_id`.
QString ChecklistFolder::idParam(const Params &p)
{
    QString id = p.optionalId(QStringLiteral("id")).value_or(QString());
    if (id.isEmpty())
        id = p.optionalId(QStringLiteral("checklist_id")).value_or(QString());
    if (id.isEmpty())
        throw RequestError::missing(QStringLiteral("id"));
    return id;
}

// A file that does not exist is not an error here but shows in `exists`: load() turns it into
// not_found, runs() into an empty list.
EntryWriter::FileState ChecklistFolder::read(const QString &path)
{
    // Waited for at most the bound: a file whose file system does not
    // answer is an error naming it.
    const auto answered = BoundedFileAccess::run<OrgFileWriter::ReadResult>(path, &OrgFileWriter::read);
    if (!answered)
        throw RequestError::io(
            QStringLiteral("Cannot read %1: %2").arg(QFileInfo(path).fileName(), BoundedFileAccess::notAnsweringReason()));
    const OrgFileWriter::ReadResult &r = *answered;
    if (!r.ok)
        throw RequestError::io(QStringLiteral("Cannot read %1: %2").arg(QFileInfo(path).fileName(), r.error));
    EntryWriter::FileState state;
    state.path = path;
    state.exists = r.fingerprint.exists;
    state.fingerprint = r.fingerprint;
    state.document = OrgDocument(r.bytes, OrgKeywords());
    return state;
}

QStringList ChecklistFolder::orgFiles(const QString &folder)
{
    // Listed on a helper, at most the bound (the folder itself is what
    // answers or not, hence the trailing slash).
    const auto listed = BoundedFileAccess::run<QStringList>(folder + QLatin1Char('/'), [](const QString &f) {
        QStringList out;
        // chopped(1) takes off the slash that was added for the bounded call. Sorting by name
        // fixes which file comes first when two templates claim the same id.
        const QFileInfoList list = QDir(f.chopped(1)).entryInfoList({QStringLiteral("*.org")}, QDir::Files, QDir::Name);
        for (const QFileInfo &fi : list) {
            const QString name = fi.fileName();
            // Names of four characters or fewer are skipped so that the callers' chopped(4), which
            // strips ".org", leaves a slug that is not empty.
            if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('#')) || name.size() <= 4)
                continue;
            out << fi.filePath();
        }
        return out;
    });
    if (!listed)
        throw RequestError::io(
            QStringLiteral("Cannot list %1: %2").arg(QFileInfo(folder).fileName(), BoundedFileAccess::notAnsweringReason()));
    return *listed;
}

ChecklistFolder::Template ChecklistFolder::load(const QString &path, const QString &slug) const
{
    Template t;
    t.file = read(path);
    if (!t.file.exists)
        throw RequestError::notFound(QStringLiteral("Checklist not found: %1").arg(slug));
    t.tmpl = ChecklistParser::parse(t.file.document, slug, path, workspaceId());
    return t;
}

// The slug is the file name without ".org": "Trip.org" gives "Trip". A rethrown error ends the
// whole listing, not just the one entry.
QList<ChecklistFolder::Template> ChecklistFolder::all() const
{
    QList<Template> out;
    for (const QString &path : orgFiles(dir())) {
        try {
            out << load(path, QFileInfo(path).fileName().chopped(4));
        } catch (const RequestError &) {
            // Removed or unreadable meanwhile: not listed. One whose file
            // system does not answer is an error: left out, it would be
            // "not found".
            if (!BoundedFileAccess::answers(path))
                throw;
        }
    }
    return out;
}

// Reads and parses the templates anew on each call. An id that looks like a path is refused before
// any file is touched.
ChecklistFolder::Template ChecklistFolder::resolve(const QString &id) const
{
    if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) || id.startsWith(QLatin1Char('.'))
        || id.contains(QChar(0)))
        throw RequestError::invalid(QStringLiteral("Invalid checklist id: %1").arg(id));
    if (id.isEmpty())
        throw RequestError::notFound(QStringLiteral("Checklist not found: "));
    const QList<Template> list = all();
    // The ids of all templates are tried before any slug. If A.org declares the id "B" and B.org
    // declares "x", then "B" finds A.org, although B.org has that slug.
    for (const Template &t : list)
        if (t.tmpl.checklistId == id)
            return t;
    for (const Template &t : list)
        if (t.tmpl.slug == id)
            return t;
    throw RequestError::notFound(QStringLiteral("Checklist not found: %1").arg(id));
}

// A checklist that has never been run has no file here; the result then has an empty list and a
// file state whose `exists` is false.
ChecklistFolder::Runs ChecklistFolder::runs(const QString &slug) const
{
    Runs r;
    const QString path = runsFile(slug);
    r.file = read(path);
    if (r.file.exists)
        r.runs = ChecklistRun::parseAll(r.file.document, slug, path);
    return r;
}

// An empty session id goes straight to not_found without reading anything. Unlike in all(), a runs
// file that cannot be read ends the search with its error.
ChecklistFolder::FoundRun ChecklistFolder::findSession(const QString &sessionId) const
{
    if (!sessionId.isEmpty()) {
        for (const QString &path : orgFiles(runsDir())) {
            FoundRun found;
            found.runs = runs(QFileInfo(path).fileName().chopped(4));
            for (int i = 0; i < found.runs.runs.size(); ++i)
                if (found.runs.runs.at(i).sessionId == sessionId) {
                    // The index counts within the list held by this same FoundRun, so the two must
                    // stay together.
                    found.index = i;
                    return found;
                }
        }
    }
    throw RequestError::notFound(QStringLiteral("Session not found: %1").arg(sessionId));
}
