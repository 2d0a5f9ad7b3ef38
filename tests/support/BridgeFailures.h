/*
 * Puts itself in front of Qt's message handler while it lives, counts the messages with the bridge
 * prefix and hands each message on to the handler it replaced.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

// Counts the lines the data layer writes for bridge requests that failed,
// while it lives.
class BridgeFailures
{
public:
    // Handler and count are static because Qt takes a plain function, so only one instance may
    // live at a time.
    BridgeFailures() { s_previous = qInstallMessageHandler(&BridgeFailures::handle); s_count = 0; }
    ~BridgeFailures() { qInstallMessageHandler(s_previous); }
    BridgeFailures(const BridgeFailures &) = delete;
    BridgeFailures &operator=(const BridgeFailures &) = delete;
    int count() const { return s_count.load(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.startsWith(QLatin1String("[BridgeClient] ")))
            ++s_count;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline std::atomic<int> s_count{0};
    static inline QtMessageHandler s_previous = nullptr;
};
