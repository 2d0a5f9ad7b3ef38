#pragma once

#include <QByteArray>
#include <QString>

#include <QtGlobal>

// Many clients of a daemon's socket, each sending a long request that never
// ends (no line feed, the object never closed) and then waiting for the
// daemon to give up on it: what the daemon's resident memory did meanwhile
// (each client ends a case that does not end within two minutes).
class UnfinishedLines
{
public:
    struct Growth
    {
        qint64 before = -1;    // resident bytes at the start
        qint64 peak = -1;      // most resident bytes beyond the start while the lines were held
        int ended = 0;         // clients whose connection the daemon ended
        int answered = 0;      // of them, those that got a reply containing `answer`
    };

    // `clients` connections each send `prefix` and then filler up to `bytes`
    // to the daemon `pid` on `socketPath`; the connections end once the
    // daemon answers or closes them.
    static Growth send(const QString &socketPath, qint64 pid, int clients, qsizetype bytes, const QByteArray &prefix,
                       const QByteArray &answer);

    // The resident size of process `pid` in bytes, or -1 when it cannot be read.
    static qint64 residentBytes(qint64 pid);
};
