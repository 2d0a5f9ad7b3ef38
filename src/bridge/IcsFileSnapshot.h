#pragma once

#include "bridge/CalendarEvent.h"
#include "bridge/IcsDocument.h"

#include <QList>
#include <QString>

// One .ics file as read at one moment: its document and its events, with
// the identity of that version of the file (device, inode, size, times),
// by which a later read knows whether the file has changed.
struct IcsFileSnapshot
{
    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp &) const = default;
    };

    QString path;
    Stamp stamp;
    IcsDocument document; // empty for a file of events only (see fromBytes)
    QList<CalendarEvent> events;
    QString error; // why the file cannot be used at all (then nothing else is set)
    // Not opened because the process had no descriptor left (EMFILE,
    // ENFILE): the file itself may be fine, so the snapshot is not kept and
    // a request that needs the file fails rather than answer without it.
    bool noDescriptor = false;
    // Not read because its file system did not answer in time: not kept,
    // and the file is skipped (named) until it answers.
    bool notAnswering = false;

    // Files larger than this are not read (a calendar of that size costs
    // more than a gigabyte once parsed); the reply names them as skipped.
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    // The id of the n-th (from 1) event or task without a UID in a file:
    // the file's base name for the first, "<base name>#<n>" for later ones.
    static QString fallbackUid(const QString &path, int n);

    // The file's current stamp; false when it cannot be examined.
    static bool stampOf(const QString &path, Stamp *stamp);
    // How many stamps the process has taken so far (what a request costs in
    // file examinations).
    static quint64 stampsTaken();
    // Reads and parses a file (events are read from its VEVENTs).
    static IcsFileSnapshot read(const QString &path);
    // read() in two steps: the file's bytes and stamp, read while it does
    // not change (`snapshot` carries only its path and stamp, or its error),
    // then parsed by parsed(). Only the first waits for the file system.
    struct Taken;
    static Taken take(const QString &path);
    static IcsFileSnapshot parsed(const Taken &taken);
    static IcsFileSnapshot fromBytes(const QString &path, const QByteArray &bytes, const Stamp &stamp);
};

struct IcsFileSnapshot::Taken
{
    IcsFileSnapshot snapshot;
    QByteArray bytes;
};
