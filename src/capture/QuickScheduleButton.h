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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The look, with the text in the text colour of the palette the button
    // is in now.
    void restyle();

    bool m_restyling = false;
};
