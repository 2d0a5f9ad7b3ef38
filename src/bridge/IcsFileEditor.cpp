/*
 * Changes .ics files by reading, editing in memory and replacing. Under a lock for the path, edit
 * reads the bytes and a stamp, runs the caller's change on the parsed document, and gives both the
 * old and the new bytes to SafeFileWriter. When another program turns out to have written
 * meanwhile, the pass is dropped and begins again from a new read, up to maxAttempts times. The
 * create method shares the lock and the root check but makes a single attempt.
 */
#include "bridge/IcsFileEditor.h"

#include "platform/RegularFile.h"

#include "bridge/IcsFileSnapshot.h"

#include "platform/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <memory>
#include <mutex>

namespace {
// One lock per file path, kept for the life of the process.
std::shared_ptr<std::mutex> lockFor(const QString &path)
{
    // This mutex guards only the table and is released on return; the caller then locks the entry
    // it got. Waiting for one file therefore does not hold up edits of others.
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<std::mutex>> locks;
    std::lock_guard lock(mutex);
    std::shared_ptr<std::mutex> &entry = locks[QFileInfo(path).absoluteFilePath()];
    if (!entry)
        entry = std::make_shared<std::mutex>();
    return entry;
}

bool readWhole(const QString &path, QByteArray *bytes, IcsFileSnapshot::Stamp *stamp, QString *error)
{
    QFile file(path);
    QString why;
    // The stamp is taken before the contents, so a file swapped in between normally shows up in
    // stillAsRead as another inode.
    if (!IcsFileSnapshot::stampOf(path, stamp) || !RegularFile::open(file, &why)) {
        *error = file.exists() ? why : QStringLiteral("the file is gone");
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// Whether the file still is the version that was read.
bool stillAsRead(const QString &path, const QByteArray &bytes, const IcsFileSnapshot::Stamp &stamp)
{
    QByteArray now;
    IcsFileSnapshot::Stamp nowStamp;
    QString ignored;
    if (!readWhole(path, &now, &nowStamp, &ignored))
        return false;
    // Times are not compared: a touch that leaves the text alone is no change, while a rename over
    // the path counts as one even with equal text.
    return nowStamp.inode == stamp.inode && nowStamp.device == stamp.device && now == bytes;
}

bool hasItems(const IcsDocument &document)
{
    // Time zones alone do not count as items, so a calendar holding just a VTIMEZONE is empty
    // here.
    return !document.calendarChildren("VEVENT").isEmpty() || !document.calendarChildren("VTODO").isEmpty()
        || !document.calendarChildren("VJOURNAL").isEmpty();
}
}

bool IcsFileEditor::insideRoot(const QString &path, const QString &root, QString *error)
{
    // A path that does not exist has no canonical form, so climb to the nearest ancestor that
    // does. For /cal/new/a.ics without a folder "new", /cal is what gets resolved.
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).absolutePath();
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    const QString top = QFileInfo(root).canonicalFilePath();
    // The added slash keeps /cal2 from passing as inside /cal. If either side cannot be resolved,
    // the path is refused.
    if (!top.isEmpty() && !resolved.isEmpty() && (resolved == top || resolved.startsWith(top + QLatin1Char('/'))))
        return true;
    *error = QStringLiteral("%1 is outside %2 (a symbolic link leads there): it is read, never written")
                 .arg(QFileInfo(path).fileName(), root);
    return false;
}

IcsFileEditor::Outcome IcsFileEditor::edit(const QString &path, const Change &change, bool removeWhenEmpty,
                                           QString *error, const QString &root)
{
    if (!root.isEmpty() && !insideRoot(path, root, error))
        return Outcome::Failed;
    const std::shared_ptr<std::mutex> fileLock = lockFor(path);
    std::lock_guard lock(*fileLock);
    // Each pass starts from newly read text, so `change` may be called several times for one edit
    // and must not rely on being run once.
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        QByteArray before;
        IcsFileSnapshot::Stamp stamp;
        if (!readWhole(path, &before, &stamp, error))
            return Outcome::Failed;
        // A file caught in the middle of another program's save in place
        // may read as unfinished or without the item: read it again.
        auto midSave = [&] { return SafeFileWriter::isBeingWritten(path) || !stillAsRead(path, before, stamp); };
        IcsDocument document = IcsDocument::parse(before);
        if (!document.isClean()) {
            if (midSave())
                continue;
            *error = QStringLiteral("%1 cannot be read cleanly (%2); it was left unchanged")
                         .arg(QFileInfo(path).fileName(), document.problem());
            return Outcome::Failed;
        }
        // A change can fail because its item is missing from a half-saved text, so it is retried
        // then; otherwise the reason it put in `error` stands.
        if (!change(document, error)) {
            if (midSave())
                continue;
            return Outcome::Failed;
        }
        const QByteArray after = document.toBytes();
        // The check parses the text that would be written. It comes before the comparison with
        // `before`, so a file that had no items to begin with is removed even when the change
        // altered nothing.
        if (removeWhenEmpty && !hasItems(IcsDocument::parse(after))) {
            // Removal does not go through SafeFileWriter, so the file is compared with what was
            // read just before it.
            if (!stillAsRead(path, before, stamp))
                continue;
            QFile file(path);
            if (!file.remove()) {
                *error = file.errorString();
                return Outcome::Failed;
            }
            return Outcome::Removed;
        }
        if (after == before)
            return Outcome::Unchanged;
        // The writers' exchange-and-verify replace, with its lease and late-write
        // guard: a save by another program is never replaced unseen.
        const SafeFileWriter::Result written = SafeFileWriter::replace(path, before, after);
        switch (written.outcome) {
        case SafeFileWriter::Outcome::Written:
            return Outcome::Written;
        case SafeFileWriter::Outcome::Unchanged:
            return Outcome::Unchanged;
        case SafeFileWriter::Outcome::Conflict:
            // This continues the attempt loop, not the switch; the break below leads to the error
            // return.
            continue; // another program wrote it: make the change again on its text
        case SafeFileWriter::Outcome::Exists:
        case SafeFileWriter::Outcome::Failed:
            break;
        }
        *error = written.error;
        return Outcome::Failed;
    }
    *error = QStringLiteral("%1 kept changing while it was written; try again").arg(QFileInfo(path).fileName());
    // Reached only when every attempt ended in a retry.
    return Outcome::Failed;
}

bool IcsFileEditor::create(const QString &path, const QByteArray &bytes, QString *error, const QString &root)
{
    if (!root.isEmpty() && !insideRoot(path, root, error))
        return false;
    const std::shared_ptr<std::mutex> fileLock = lockFor(path);
    std::lock_guard lock(*fileLock);
    // Holding the path's lock makes a second create in this process wait, and then be told that
    // the file exists.
    const SafeFileWriter::Result created = SafeFileWriter::create(path, bytes);
    if (created.written())
        return true;
    *error = created.outcome == SafeFileWriter::Outcome::Exists
        ? QStringLiteral("an item with this identifier exists already")
        : created.error;
    return false;
}
