#pragma once

#include <QLineEdit>

// The search text field. Ctrl+C, Ctrl+A and Ctrl+K keep their text-editing
// meaning here (copy, select all, delete to the end of the line) instead of
// switching the universal window's mode.
class SearchField : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
