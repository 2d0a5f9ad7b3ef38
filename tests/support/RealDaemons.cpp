/*
 * Holds each daemon from its creation until stop() or destruction, including one that was not
 * ready, so its error can still be read.
 */
#include "support/RealDaemons.h"

#include "support/TempHome.h"

bool RealDaemons::start(TempHome &home, const Options &options)
{
    m_halvornd = DaemonUnderTest::halvornd(home, options.halvorndArgs);
    if (!m_halvornd->isReady()) {
        m_error = QStringLiteral("halvornd: ") + m_halvornd->error();
        return false;
    }
    if (!options.bridge)
        return true;
    m_bridge = DaemonUnderTest::bridge(home);
    if (!m_bridge->isReady()) {
        m_error = QStringLiteral("halvorn-bridge: ") + m_bridge->error();
        return false;
    }
    return true;
}

void RealDaemons::stop()
{
    // Reset in the reverse of the starting order.
    m_bridge.reset();
    m_halvornd.reset();
}
