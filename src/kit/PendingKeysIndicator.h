#pragma once

#include <QLabel>

class NavigationState;

// The small label in the lower right corner of a list that shows a pending
// "g" or a typed count while the list navigation waits for the next key.
// Hidden while nothing is pending; follows the list's size.
class PendingKeysIndicator : public QLabel
{
    Q_OBJECT

public:
    PendingKeysIndicator(NavigationState *state, QWidget *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void display(const QString &pendingKeys);
    void place();
};
