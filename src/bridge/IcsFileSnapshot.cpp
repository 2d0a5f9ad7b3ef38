/*
 * Turns an .ics file into a snapshot of its document and events in two stages. First take does the
 * file access and returns raw bytes with the stamp they belong to; then parsed builds the document
 * and events from them. IcsFileCache uses the stages apart, so that only the file access runs
 * under its time bound, while read simply chains them. Failures travel in the snapshot's error
 * text rather than as a missing result.
 */
#include "bridge/IcsFileSnapshot.h"

#include "platform/RegularFile.h"

#include "bridge/BridgeLog.h"
#include "bridge/IcsZoneResolver.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>

QString IcsFileSnapshot::fallbackUid(const QString &path, int n)
{
    const QString baseName = QFileInfo(path).completeBaseName();
    // The first item without a UID gets the plain base name, later ones a number: "trip", then
    // "trip#2".
    return n <= 1 ? baseName : baseName + QLatin1Char('#') + QString::number(n);
}

namespace {
// Atomic because stamps are taken on several threads; failed attempts count too.
std::atomic<quint64> stamps{0};
}

quint64 IcsFileSnapshot::stampsTaken()
{
    return stamps.load();
}

bool IcsFileSnapshot::stampOf(const QString &path, Stamp *stamp)
{
    ++stamps;
    struct stat st{};
    // stat follows symbolic links, so the stamp describes the target. On failure `stamp` is left
    // untouched.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    stamp->device = quint64(st.st_dev);
    stamp->inode = quint64(st.st_ino);
    stamp->size = qint64(st.st_size);
    // Whole nanoseconds tell apart two saves within one second where the file system records them:
    // 2 s and 5 ns become 2000000005.
    stamp->modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp->changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

IcsFileSnapshot IcsFileSnapshot::read(const QString &path)
{
    return parsed(take(path));
}

IcsFileSnapshot IcsFileSnapshot::parsed(const Taken &taken)
{
    // With an error set there are no bytes to parse, so the snapshot passes through as it is.
    return taken.snapshot.error.isEmpty() ? fromBytes(taken.snapshot.path, taken.bytes, taken.snapshot.stamp) : taken.snapshot;
}

IcsFileSnapshot::Taken IcsFileSnapshot::take(const QString &path)
{
    Taken out;
    IcsFileSnapshot &taken = out.snapshot;
    taken.path = path;
    // Read again when the file changes while it is read (a few times at most).
    for (int attempt = 0; attempt < 3; ++attempt) {
        Stamp stamp;
        QFile file(path);
        if (!stampOf(path, &stamp)) {
            taken.error = QStringLiteral("cannot read the file");
            return out;
        }
        if (!RegularFile::open(file, &taken.error)) {
            // errno must be read at once, before another call overwrites it. Running out of
            // descriptors says nothing about the file, so the cache does not keep such a snapshot.
            taken.noDescriptor = errno == EMFILE || errno == ENFILE;
            return out;
        }
        // Checked before reading, so an oversized file is never loaded. Its stamp goes along with
        // the error, which lets the cache reuse the refusal until the file changes.
        if (stamp.size > maxBytes) {
            taken.stamp = stamp;
            taken.error = QStringLiteral("the file is larger than %1 MiB").arg(maxBytes / (1024 * 1024));
            return out;
        }
        QByteArray bytes = file.readAll();
        Stamp after;
        // Equal stamps before and after tie the bytes to one version of the file; otherwise they
        // are dropped and the next attempt reads anew.
        if (stampOf(path, &after) && after == stamp) {
            taken.stamp = stamp;
            out.bytes = std::move(bytes);
            return out;
        }
    }
    taken.error = QStringLiteral("the file kept changing while it was read");
    return out;
}

IcsFileSnapshot IcsFileSnapshot::fromBytes(const QString &path, const QByteArray &bytes, const Stamp &stamp)
{
    IcsFileSnapshot snapshot;
    snapshot.path = path;
    snapshot.stamp = stamp;
    snapshot.document = IcsDocument::parse(bytes);
    if (snapshot.document.calendar() < 0) {
        snapshot.error = QStringLiteral("not an iCalendar file");
        return snapshot;
    }
    // Unlike IcsFileEditor::edit, which refuses such a file, reading goes on with what could be
    // parsed.
    if (!snapshot.document.isClean())
        BridgeLog::writeOncePerFileVersion(path, QStringLiteral("Reading %1 as far as it is sound: %2")
                                                     .arg(path, snapshot.document.problem()));
    IcsZoneResolver zones(snapshot.document);
    int withoutUid = 0;
    for (int component : snapshot.document.calendarChildren("VEVENT")) {
        QString why;
        const int uidLine = snapshot.document.firstProperty(component, "UID");
        const bool hasUid = uidLine >= 0 && !snapshot.document.property(uidLine).text().isEmpty();
        // The counter moves only for events without a UID, and an empty UID counts as none. With a
        // UID on just the second of three events, the first gets the base name and the third gets
        // "#2".
        const QString fallback = hasUid ? QString() : fallbackUid(path, ++withoutUid);
        if (auto event = CalendarEvent::read(snapshot.document, component, zones, fallback, &why)) {
            for (const QString &problem : event->ruleProblems)
                BridgeLog::writeOncePerFileVersion(path, QStringLiteral("%1: %2; the event shows its start only")
                                                             .arg(path, problem));
            if (!event->problem.isEmpty())
                BridgeLog::writeOncePerFileVersion(path, QStringLiteral("%1: the event %2 is left out: %3")
                                                             .arg(path, event->uid, event->problem));
            // Moved only after the logging above has used its fields; an event with a problem is
            // still added to the list.
            snapshot.events.append(std::move(*event));
        } else {
            BridgeLog::writeOncePerFileVersion(path, QStringLiteral("Skipping an event of %1: %2").arg(path, why));
        }
    }
    // A calendar file's events are all its readers need (a change reads the
    // file afresh); its parsed lines are let go, which keeps the cache small.
    if (snapshot.document.calendarChildren("VTODO").isEmpty() && !snapshot.events.isEmpty())
        snapshot.document = IcsDocument();
    // A file with a VTODO, or one that gave no events, still carries its document here.
    return snapshot;
}
