/*
 * Holds one window's current mode and announces each real change by signal, to the log as well as
 * the window.
 */
#include "universal/UniversalWindowCoordinator.h"

#include "base/Logger.h"

namespace {
void logModeChanged(WindowModeType mode)
{
    Logger::log(QStringLiteral("Mode changed to: ") + WindowModeTypes::rawValue(mode));
}
} // namespace

UniversalWindowCoordinator::UniversalWindowCoordinator(QObject *parent)
    : QObject(parent)
{
    // The mode observer reports the first mode at once and then every new one.
    connect(this, &UniversalWindowCoordinator::currentModeChanged, this, &logModeChanged);
    logModeChanged(m_currentMode);
}

void UniversalWindowCoordinator::switchMode(WindowModeType mode)
{
    if (mode == m_currentMode)
        return;
    m_modeHistory.append(m_currentMode);
    // With ten modes held, the append makes eleven, so the oldest is dropped.
    if (m_modeHistory.size() > maxHistory)
        m_modeHistory.removeFirst();
    m_currentMode = mode;
    // Emitted only after the state is updated, because the window's slot reads currentMode()
    // rather than the argument.
    Q_EMIT currentModeChanged(mode);
    Logger::log(QStringLiteral("UniversalWindow: Switched to ") + WindowModeTypes::displayName(mode));
}

#include "moc_UniversalWindowCoordinator.cpp"
