/*
 * Moves finished entries from their Org files into the archive in four steps: find them all,
 * append their texts to the archive, cut them from each file, and take back out of the archive
 * those that could not be cut. The steps share the Source and Entry lists, in which a task is
 * known by its index in `records`, and one result that gathers the errors and the count. Each
 * write starts from a fresh snapshot and is tried again, a limited number of times, when the file
 * changed in between.
 */
#include "data/sections/DoneEntryArchiver.h"

#include "data/sections/ArchivedEntryText.h"
#include "data/sections/OrgEntryLocator.h"
#include "data/sections/OrgFileSnapshot.h"
#include "data/sections/ParentCookieRecount.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Symbolic links and ".." are resolved, so different spellings of a path compare equal. Qt returns
// an empty string for a file that does not exist; archive() relies on that to notice missing
// sources.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

QString describe(const GTDTask &task)
{
    return QStringLiteral("\"%1\" (%2:%3)").arg(task.title, task.filePath).arg(task.lineNumber);
}

} // namespace

GTDWriteResult DoneEntryArchiver::archive(const QList<GTDTask> &records, const QString &archivePath,
                                          const QString &gtdRoot, const QString &stamp)
{
    GTDWriteResult result;
    const QString root = canonical(gtdRoot);
    const QString archiveFile = canonical(archivePath);

    QList<Source> sources;
    QHash<QString, qsizetype> sourceOf;
    for (int i = 0; i < records.size(); ++i) {
        const GTDTask &task = records[i];
        const QString path = canonical(task.filePath);
        if (path.isEmpty()) {
            result.errors << QStringLiteral("Not archived: %1: the file no longer exists").arg(describe(task));
            continue;
        }
        // The slash keeps a root "/home/gtd" from matching "/home/gtd-old/a.org". An empty root
        // has to be refused on its own, since the prefix would then be just "/" and match any
        // absolute path.
        if (root.isEmpty() || !path.startsWith(root + QLatin1Char('/')) || path == archiveFile) {
            result.errors << QStringLiteral("Not archived: %1: the file is not in the GTD folder %2")
                                 .arg(describe(task), gtdRoot);
            continue;
        }
        // Records are grouped by canonical path, so all entries of a file are cut in one write.
        // The hash holds an index, because a pointer into `sources` could dangle once the list
        // grows.
        if (!sourceOf.contains(path)) {
            sourceOf.insert(path, sources.size());
            sources.append(Source{path, {}, {}, {}});
        }
        sources[sourceOf.value(path)].records.append(i);
    }

    // Find every entry and build its archive text before anything is written.
    for (Source &source : sources)
        locate(source, records, stamp, result);
    // These pointers lead into the entry lists of `sources`, which must not change from here to
    // the end of the function.
    QHash<int, const Entry *> entryOf;
    for (const Source &source : sources) {
        for (const Entry &entry : source.entries)
            entryOf.insert(entry.record, &entry);
    }
    // The block follows the order of `records`, not that of the files. Records that were not found
    // or are nested have no entry here and add nothing; the text of a nested one is already inside
    // its outer entry.
    QByteArray block;
    for (int i = 0; i < records.size(); ++i) {
        if (const Entry *entry = entryOf.value(i))
            block += entry->archived;
    }

    // The archive first: a failure here leaves every source untouched.
    QByteArray before;
    if (!appendToArchive(archivePath, block, &before, result))
        return result;

    QSet<int> failed;
    for (const Source &source : sources) {
        if (source.entries.isEmpty())
            continue;
        const QList<int> notRemoved = removeFromSource(source, records, result);
        for (int record : notRemoved)
            failed.insert(record);
        for (const Entry &entry : source.entries) {
            if (!failed.contains(entry.record))
                result.archived += 1;
        }
        // Source does not note which entry a nested record lies in, so these count only when every
        // cut in the file succeeded. With two entries and one nested record, a full success adds
        // 3, and one missing entry adds 1.
        if (notRemoved.isEmpty())
            result.archived += int(source.nested.size());
    }

    // The block is put together again without the failed entries: if A, B and C were appended and
    // B could not be cut, A and C replace all three in a single write.
    if (!failed.isEmpty()) {
        QByteArray kept;
        QStringList titles;
        for (int i = 0; i < records.size(); ++i) {
            const Entry *entry = entryOf.value(i);
            if (!entry)
                continue;
            if (failed.contains(i))
                titles << records[i].title;
            else
                kept += entry->archived;
        }
        takeBackFromArchive(archivePath, before, block, kept, titles, result);
    }
    return result;
}

// Fills the source's entries and nested records. After a read error both stay empty, and archive()
// then passes the file over.
void DoneEntryArchiver::locate(Source &source, const QList<GTDTask> &records, const QString &stamp,
                               GTDWriteResult &result)
{
    const OrgFileSnapshot file = OrgFileSnapshot::read(source.path);
    if (!file.exists() || !file.readError().isEmpty()) {
        for (int record : source.records)
            result.errors << QStringLiteral("Not archived: %1: cannot read the file: %2")
                                 .arg(describe(records[record]), file.readError());
        return;
    }
    const OrgEntryLocator locator(file.bytes());
    QSet<qsizetype> taken;
    QList<Entry> found;
    for (int record : source.records) {
        const GTDTask &task = records[record];
        const auto line = locator.findDoneHeading(task.title, qsizetype(task.lineNumber) - 1, taken);
        if (!line) {
            result.errors << QStringLiteral("Not archived: %1: no finished entry with that title in the file")
                                 .arg(describe(task));
            continue;
        }
        taken.insert(*line);
        found.append(Entry{record, *line, {}, {}});
    }
    // An entry inside another finished entry goes to the archive with it.
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) { return a.line < b.line; });
    qsizetype coveredUntil = -1;
    for (Entry &entry : found) {
        if (entry.line < coveredUntil) {
            source.nested.append(entry.record);
            continue;
        }
        const qsizetype end = locator.subtreeEnd(entry.line);
        coveredUntil = end;
        // The untouched bytes are kept beside the archive text, because removeFromSource compares
        // the file with them before it cuts.
        entry.original = locator.slice(entry.line, end);
        entry.archived = ArchivedEntryText::build(entry.original, locator.headingLevel(entry.line),
                                                  records[entry.record].project, stamp);
        source.entries.append(entry);
    }
}

QList<int> DoneEntryArchiver::removeFromSource(const Source &source, const QList<GTDTask> &records,
                                               GTDWriteResult &result)
{
    // Returned whenever the file could not be written, as then every one of its entries still
    // stands there.
    QList<int> all;
    for (const Entry &entry : source.entries)
        all.append(entry.record);
    for (int attempt = 0; attempt < OrgFileSnapshot::writeAttempts; ++attempt) {
        OrgFileSnapshot::pauseBeforeRetry(attempt);
        // Read again: halvornd or an editor may have changed the file since.
        const OrgFileSnapshot file = OrgFileSnapshot::read(source.path);
        if (!file.exists() || !file.readError().isEmpty() || !file.isWritable()) {
            result.errors << QStringLiteral("Cannot write %1: %2")
                                 .arg(source.path, file.readError().isEmpty() ? QStringLiteral("the file is read-only")
                                                                              : file.readError());
            return all;
        }
        const OrgEntryLocator locator(file.bytes());
        QSet<qsizetype> taken;
        QList<std::pair<qsizetype, qsizetype>> cuts;   // byte offset, length
        QList<qsizetype> parents;                      // byte offsets of the cut entries' parents
        QList<int> missing;
        for (const Entry &entry : source.entries) {
            const GTDTask &task = records[entry.record];
            const auto line = locator.findDoneHeading(task.title, entry.line, taken);
            // The whole subtree must equal what was copied. If the entry was edited since, cutting
            // it would drop text the archive does not hold, so it stays and is reported as
            // missing.
            if (!line || locator.slice(*line, locator.subtreeEnd(*line)) != entry.original) {
                missing.append(entry.record);
                continue;
            }
            taken.insert(*line);
            const qsizetype start = locator.byteStart(*line);
            cuts.append({start, locator.byteStart(locator.subtreeEnd(*line)) - start});
            if (const qsizetype parent = locator.parentHeading(*line); parent >= 0)
                parents.append(locator.byteStart(parent));
        }
        // Cutting from the back keeps the earlier offsets valid: with cuts at 100 and 300,
        // removing the one at 300 first leaves 100 where it was.
        std::sort(cuts.begin(), cuts.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QByteArray bytes = file.bytes();
        for (const auto &[offset, length] : cuts)
            bytes.remove(offset, length);
        // The parents (a project's `[1/3]`) are recounted without the
        // entries that left, as halvornd's own archive does. A parent never
        // stands inside a cut entry; the cuts before it move it up.
        for (qsizetype &parent : parents) {
            // The parent offsets were taken before the cuts. With 50 bytes cut at 100 and 20 at
            // 300, a parent at 400 now stands at 330, and one at 200 at 150.
            qsizetype shift = 0;
            for (const auto &[offset, length] : cuts)
                if (offset < parent)
                    shift += length;
            parent -= shift;
        }
        bytes = ParentCookieRecount::recount(bytes, parents);

        QString error;
        // After a successful write only the missing entries are handed back, since the others are
        // gone from the file. On Changed, the lines, cuts and parents are all worked out anew from
        // the next snapshot.
        switch (file.write(bytes, &error)) {
        case OrgFileSnapshot::WriteResult::Written:
            for (int record : missing)
                result.errors << QStringLiteral("Not archived: %1: the entry changed while it was being archived")
                                     .arg(describe(records[record]));
            return missing;
        case OrgFileSnapshot::WriteResult::Changed:
            continue;
        case OrgFileSnapshot::WriteResult::Failed:
            result.errors << QStringLiteral("Cannot write %1: %2").arg(source.path, error);
            return all;
        }
    }
    result.errors << QStringLiteral("Cannot write %1: it kept changing while being written").arg(source.path);
    return all;
}

// On success `before` holds the archive as it was without the block, which takeBackFromArchive
// needs to find the block again. On failure it is not set, and archive() stops there.
bool DoneEntryArchiver::appendToArchive(const QString &archivePath, const QByteArray &block, QByteArray *before,
                                        GTDWriteResult &result)
{
    for (int attempt = 0; attempt < OrgFileSnapshot::writeAttempts; ++attempt) {
        OrgFileSnapshot::pauseBeforeRetry(attempt);
        const OrgFileSnapshot archive = OrgFileSnapshot::read(archivePath);
        if (!archive.readError().isEmpty()) {
            result.errors << QStringLiteral("Cannot read %1: %2").arg(archivePath, archive.readError());
            return false;
        }
        if (archive.exists() && !archive.isWritable()) {
            result.errors << QStringLiteral("Cannot write %1: the file is read-only").arg(archivePath);
            return false;
        }
        // With nothing to add, an existing archive is left unwritten. A missing one still goes on
        // to the write below.
        if (archive.exists() && block.isEmpty()) {
            *before = archive.bytes();
            return true;
        }
        QString error;
        // No separator is added, because each archived text begins with a line break of its own.
        switch (archive.write(archive.bytes() + block, &error)) {
        case OrgFileSnapshot::WriteResult::Written:
            *before = archive.bytes();
            return true;
        case OrgFileSnapshot::WriteResult::Changed:
            continue;
        case OrgFileSnapshot::WriteResult::Failed:
            result.errors << QStringLiteral("Cannot write %1: %2").arg(archivePath, error);
            return false;
        }
    }
    result.errors << QStringLiteral("Cannot write %1: it kept changing while being written").arg(archivePath);
    return false;
}

// Replaces the block with the part of it that may stay, and leaves the bytes around it alone,
// including what others appended meanwhile. The titles serve only for the messages.
void DoneEntryArchiver::takeBackFromArchive(const QString &archivePath, const QByteArray &before,
                                            const QByteArray &written, const QByteArray &kept,
                                            const QStringList &titles, GTDWriteResult &result)
{
    for (int attempt = 0; attempt < OrgFileSnapshot::writeAttempts; ++attempt) {
        OrgFileSnapshot::pauseBeforeRetry(attempt);
        const OrgFileSnapshot archive = OrgFileSnapshot::read(archivePath);
        QByteArray bytes = archive.bytes();
        // Our block stands where we appended it, unless somebody appended
        // after it meanwhile; then it is the last copy of it in the file.
        qsizetype at = bytes.startsWith(before) && bytes.mid(before.size()).startsWith(written)
                           ? before.size()
                           : bytes.lastIndexOf(written);
        // An empty block would match at any position, and a negative one means the block no longer
        // stands there unaltered. In both cases nothing is written, and the user is told which
        // entries are now doubled.
        if (!archive.readError().isEmpty() || written.isEmpty() || at < 0) {
            result.errors << QStringLiteral("Archive.org changed during the run; these entries now stand in both "
                                            "files: %1")
                                 .arg(titles.join(QStringLiteral(", ")));
            return;
        }
        // When no entry may stay, `kept` is empty and the whole block disappears.
        bytes.replace(at, written.size(), kept);
        QString error;
        switch (archive.write(bytes, &error)) {
        case OrgFileSnapshot::WriteResult::Written:
            return;
        case OrgFileSnapshot::WriteResult::Changed:
            // The position is searched again in the next snapshot, as the change may have moved
            // the block.
            continue;
        case OrgFileSnapshot::WriteResult::Failed:
            result.errors << QStringLiteral("Cannot write %1: %2; these entries now stand in both files: %3")
                                 .arg(archivePath, error, titles.join(QStringLiteral(", ")));
            return;
        }
    }
    // Reached only when each attempt found the file changed; the block is then still in the
    // archive, so the failed titles are named.
    result.errors << QStringLiteral("Cannot write %1; these entries now stand in both files: %2")
                         .arg(archivePath, titles.join(QStringLiteral(", ")));
}
