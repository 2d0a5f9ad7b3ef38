#pragma once

#include <QLabel>

// A wrapped text on a rounded panel of the secondary colour at 10 %, in the
// theme's text colour (the outcome and notes blocks of the detail).
class ProjectPanelLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ProjectPanelLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
