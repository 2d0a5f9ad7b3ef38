#pragma once

#include <QToolButton>

#include <functional>

// A small button of a symbol and a label that runs an action (the quick
// dates of the schedule fields).
class QuickScheduleButton : public QToolButton
{
    Q_OBJECT

public:
    QuickScheduleButton(const QString &label, const QString &symbol, std::function<void()> action,
                        QWidget *parent = nullptr);
};
