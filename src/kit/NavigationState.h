#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// A half-typed key sequence of the list navigation: a pending "g" or a count.
// Either lapses one second after the last key that extended it.
class NavigationState : public QObject
{
    Q_OBJECT

public:
    static constexpr int resetMilliseconds = 1000;

    explicit NavigationState(QObject *parent = nullptr);

    // What the indicator shows: empty, "g", or the count in decimal.
    QString pendingKeys() const { return m_pendingKeys; }
    std::optional<qint64> count() const { return m_count; }

    // Extends the count by one digit (count × 10 + the digit's value) and
    // restarts the reset timer. A digit that would take the count past the
    // largest 64-bit integer is ignored (the timer still restarts).
    void appendCount(QChar digit);
    // Marks a pending "g"; a count typed before is kept but not shown.
    void setPendingG();
    // Back to idle: no pending keys, no count, no timer.
    void reset();
    // Restarts the one-second timer that resets the sequence.
    void scheduleReset();

Q_SIGNALS:
    void pendingKeysChanged(const QString &pendingKeys);

private:
    void setPendingKeys(const QString &keys);

    QString m_pendingKeys;
    std::optional<qint64> m_count;
    QTimer m_resetTimer;
};
