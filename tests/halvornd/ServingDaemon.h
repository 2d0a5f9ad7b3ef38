#pragma once

#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <utility>

class TempHome;

// One of our two daemons as the descriptor-shortage cases start it: the
// program, its socket, a cheap probe and a request that keeps it busy. With
// it, the helpers those cases share to start a daemon under a limit, lower
// its limit while it runs, and ask it something.
struct ServingDaemon
{
    const char *name;
    QString program;
    QString socketName;
    QStringList args;
    QByteArray request;     // a cheap probe
    QByteArray busyRequest; // what the silent clients send
};

// A request answered in milliseconds when nothing holds the daemon up; the
// bound only catches one that is never answered. The first probe beside the
// silent clients waits for their 300 requests to be worked through, one at a
// time at a limit of 64, which takes about 20 s in a sanitized build.
inline constexpr std::chrono::seconds kShortageBound{60};

inline const QByteArray calendarRead = R"({"module":"calendar","cmd":"events","params":{"days_ahead":3}})";

// halvornd, then halvorn-bridge.
QList<ServingDaemon> servingDaemons();

// The soft and hard descriptor limits of a running process.
std::pair<long, long> openFileLimits(qint64 pid);

// Sets the soft limit, under the hard one (which only goes down).
bool setLimit(qint64 pid, long limit);

// A calendar of `count` files, one event each, tomorrow at 10:00 local time.
void writeCalendar(TempHome &home, const QString &folder, int count);

// The daemon started by a shell that first runs `limits` (ulimit commands).
std::unique_ptr<DaemonUnderTest> launch(TempHome &home, const ServingDaemon &d, const QString &limits);

// The daemon started without limits of its own, once it answers (the first
// scan is over, its threads idle) and no pooled thread of it can end for
// idleness: where a read held to a few descriptors starts from. Null, with a
// failure said, when it did not start.
std::unique_ptr<DaemonUnderTest> launchSettled(TempHome &home, const ServingDaemon &d);

bool succeeded(const UnixSocketResult &r);

// A request whose reply is read until the daemon closes the connection, so
// that the daemon no longer holds it when the next count of its descriptors
// is made; empty when nothing came.
QByteArray askToTheEnd(const QString &socketPath, const QByteArray &request);
