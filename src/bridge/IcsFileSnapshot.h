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

    // The file's current stamp; false when it cannot be examined.
    static bool stampOf(const QString &path, Stamp *stamp);
    // Reads and parses a file (events are read from its VEVENTs).
    static IcsFileSnapshot read(const QString &path);
    static IcsFileSnapshot fromBytes(const QString &path, const QByteArray &bytes, const Stamp &stamp);
};
