#pragma once

#include <QString>

// Which bridge sockets left a request unanswered within its limit (the
// bridge accepted it and said nothing), until that bridge answers again.
// While a socket is silent its requests give up at once instead of each
// waiting another limit. From the moment a socket falls silent a ping on a
// thread of its own waits for the bridge, one after another with the
// client's usual limit, and ends the silence when the bridge answers (or when
// nobody listens on the socket any more: a request then fails at once by
// itself).
class BridgeSilence
{
public:
    static bool isSilent(const QString &socketPath);
    static void markSilent(const QString &socketPath);
    static void answered(const QString &socketPath);
};
