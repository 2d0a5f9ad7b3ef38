#pragma once

#include "support/DaemonUnderTest.h"

#include <QString>
#include <QStringList>

#include <memory>

class TempHome;

// Our real daemons in one temporary home, as the end-to-end screen tests run
// them: halvornd (by default without its watcher, so a test's own writes
// reach it only by request) and, unless left out, halvorn-bridge.
class RealDaemons
{
public:
    struct Options
    {
        QStringList halvorndArgs{QStringLiteral("--no-watch")};
        bool bridge = true;
    };

    // Starts halvornd, then the bridge; false, with the reason in error(),
    // as soon as one does not answer.
    bool start(TempHome &home, const Options &options);
    bool start(TempHome &home) { return start(home, Options()); }
    QString error() const { return m_error; }

    DaemonUnderTest *halvornd() const { return m_halvornd.get(); }
    DaemonUnderTest *bridge() const { return m_bridge.get(); }

    // Ends the bridge, then halvornd.
    void stop();

private:
    std::unique_ptr<DaemonUnderTest> m_halvornd;
    std::unique_ptr<DaemonUnderTest> m_bridge;
    QString m_error;
};
