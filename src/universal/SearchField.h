#pragma once

#include <QLineEdit>

// The search text field. Ctrl+C, Ctrl+A and Ctrl+K keep their text-editing
// meaning here (copy, select all, delete to the end of the line) instead of
// switching the universal window's mode. Down and Up, which a one-line field
// has no use for, ask to move through the hits.
class SearchField : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);

Q_SIGNALS:
    void nextRequested();
    void previousRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
