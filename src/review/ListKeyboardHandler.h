#pragma once

#include <QObject>

#include <functional>

// A key monitor for a list: while it monitors, Return runs `onEnter` and Tab
// runs `onTab`, wherever the keyboard focus is in the application, and both
// keys are used up even when their action is not set; every other key
// passes on. Starting again replaces the earlier monitor; the monitor ends
// with stopMonitoring() or with the handler.
class ListKeyboardHandler : public QObject
{
    Q_OBJECT
public:
    explicit ListKeyboardHandler(QObject *parent = nullptr);
    ~ListKeyboardHandler() override;

    std::function<void()> onEnter;
    std::function<void()> onTab;

    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_monitoring = false;
};
