#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// Polls whether a permission has been granted until it is or time runs out,
// and says which once. Only "accessibility" can be granted here; any other
// identifier is logged as unknown and never granted. Main thread; the timer
// fires on the thread that started it, also while a modal dialog runs.
class PermissionMonitor : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(bool granted)>;

    explicit PermissionMonitor(QObject *parent = nullptr);
    ~PermissionMonitor() override;

    // Ends any monitoring in progress without its callback, then checks at
    // once (a grant calls back before returning) and otherwise every
    // `interval` seconds, up to maxDuration / interval polls (whole polls).
    // The interval must be above zero.
    void startMonitoring(const QString &identifier, double interval, double maxDuration, Callback callback);
    void stopMonitoring();

    bool isMonitoring() const { return m_timer != nullptr; }
    int pollCount() const { return m_pollCount; }

private:
    static bool isGranted(const QString &identifier);
    void poll();

    QTimer *m_timer = nullptr;
    int m_pollCount = 0;
    int m_maxPolls = 0;
    double m_maxDuration = 0;
    QString m_identifier;
    Callback m_callback;
};
