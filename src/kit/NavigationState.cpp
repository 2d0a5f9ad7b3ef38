/*
 * Keeps the pending keys and the count, and clears both through a single-shot timer that each
 * extending key restarts. Changes to the shown text go through setPendingKeys, which signals only
 * when the text differs.
 */
#include "kit/NavigationState.h"

#include <limits>

NavigationState::NavigationState(QObject *parent)
    : QObject(parent)
{
    m_resetTimer.setSingleShot(true);
    m_resetTimer.setInterval(resetMilliseconds);
    connect(&m_resetTimer, &QTimer::timeout, this, &NavigationState::reset);
}

void NavigationState::appendCount(QChar digit)
{
    const qint64 value = qMax(0, digit.digitValue());
    const qint64 current = m_count.value_or(0);
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // The limit is tested before multiplying, so nothing overflows: 922337203685477580 followed by
    // 7 gives exactly the largest value, while a following 8 is ignored.
    if (current <= (largest - value) / 10) {
        m_count = current * 10 + value;
        setPendingKeys(QString::number(*m_count));
    }
    scheduleReset();
}

void NavigationState::setPendingG()
{
    setPendingKeys(QStringLiteral("g"));
    scheduleReset();
}

void NavigationState::reset()
{
    m_resetTimer.stop();
    m_count.reset();
    setPendingKeys(QString());
}

void NavigationState::scheduleReset()
{
    m_resetTimer.start();
}

void NavigationState::setPendingKeys(const QString &keys)
{
    if (keys == m_pendingKeys)
        return;
    m_pendingKeys = keys;
    Q_EMIT pendingKeysChanged(keys);
}

#include "moc_NavigationState.cpp"
