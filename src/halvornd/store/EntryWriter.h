#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgFileWriter.h"
#include "halvornd/store/GtdModel.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class GtdStore;

// Thrown when a file changed on disk between our read and our write; the
// command starts again from a fresh read.
class FileChanged : public std::exception
{
public:
    explicit FileChanged(QString path) : path(std::move(path)) {}
    const char *what() const noexcept override { return "file changed on disk"; }
    QString path;
};

// Finds entries on freshly verified file bytes and writes files safely:
// every write goes through OrgFileWriter against the fingerprint of the
// bytes the change was computed on, and the store takes the new bytes.
class EntryWriter
{
public:
    // An entry located on the current bytes of its file.
    struct Target
    {
        std::shared_ptr<const GtdModel> model;
        GtdModel::Ref ref;
        QString taskId;
        QString path;
        OrgDocument document;
        OrgFileFingerprint fingerprint;
        int heading = -1;
        TaskEntry entry;
    };

    // The current state of one file (possibly missing).
    struct FileState
    {
        QString path;
        bool exists = false;
        OrgDocument document;
        OrgFileFingerprint fingerprint;
    };

    explicit EntryWriter(GtdStore &store) : m_store(store) {}

    // Throws RequestError(not_found) when no entry has the id (also after
    // re-reading a file that changed behind our back).
    Target locate(const QString &taskId);
    FileState readFile(const QString &path) const;
    // The same, read in one look (OrgFileWriter::readAtOnce): `settled`
    // tells whether nobody wrote the file meanwhile.
    FileState readFileAtOnce(const QString &path, bool *settled) const;
    // The status of a file, waited for at most the bound: RequestError
    // (io_error) naming the file when its file system does not answer.
    static OrgFileFingerprint statFile(const QString &path);
    // The status of a file halvornd has just written, waited for at most the
    // bound; not known (that of no file) when it does not answer.
    static OrgFileFingerprint statWritten(const QString &path);
    // For an entry named by a request (a destination project, a neighbour)
    // that `model` lacks: while one of its files is changing on disk (saved
    // in place right now), FileChanged for that file (the change starts
    // again, and ends as a conflict), never a missing entry; otherwise
    // RequestError(not_found) with `message`.
    [[noreturn]] void notFoundUnlessChanging(const GtdModel &model, const QString &message);
    // The same for a file just read whole (`read` bytes): FileChanged when
    // it holds other bytes now or is being written.
    void throwIfChanging(const QString &path, const QByteArray &read) const;

    // Replaces the file the document was read from. Throws FileChanged or
    // RequestError(io_error). No-op when the bytes are unchanged.
    void write(const QString &path, const OrgFileFingerprint &expected, const QByteArray &bytes);
    // The same for the bytes of `document`, which the store then takes as
    // they are parsed there instead of parsing them again.
    void write(const QString &path, const OrgFileFingerprint &expected, const OrgDocument &document);
    // Writes a file that may not exist yet (folders created as needed).
    void writeState(const FileState &state, const QByteArray &bytes);

    // The id to write into an entry that has none yet (derived), or a fresh
    // one for a duplicate; empty when the entry already has its own :ID:.
    static QString idToMaterialise(const Target &target);

    // Runs a change, starting again (up to three times) when a file changed
    // on disk meanwhile; then answers conflict.
    template<typename F>
    auto retrying(F &&change) -> decltype(change())
    {
        QString path;
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                return change();
            } catch (const FileChanged &c) {
                path = c.path;
            }
        }
        throwConflict(path);
        return change(); // not reached
    }

    GtdStore &store() { return m_store; }

    // Throws RequestError(invalid_param) when `path` (symbolic links followed)
    // lies outside every active root: what a link leads to there is read,
    // never written.
    void refuseOutsideRoots(const QString &path) const;
    // An editor's lock beside the file: conflict or a warning, as configured.
    void checkEditorLock(const QString &path) const;

    // Called once a file is replaced, before the store takes its new bytes (tests).
    std::function<void()> afterReplaced;
    // Called by a move between its destination write and its source write (tests).
    std::function<void()> afterDestinationWritten;
    // Called by a move right after its source write (tests).
    std::function<void()> afterSourceWritten;

private:
    void replace(const QString &path, const OrgFileFingerprint &expected, const QByteArray &bytes,
                 std::shared_ptr<const OrgDocument> parsed);
    [[noreturn]] void throwConflict(const QString &path) const;
    // The file at `path` as `read` found it, parsed with its keywords.
    FileState stateOf(const QString &path, const OrgFileWriter::ReadResult &read) const;
    // A file of `model` that changed on disk since it was read or that some
    // program is writing right now; empty when none.
    static QString fileInFlux(const GtdModel &model);

    GtdStore &m_store;
};
