#pragma once

#include <QWidget>

// The sample task row of the theme preview: a NEXT glyph, a title with three
// metadata items (project, date, context) and a focus star, in the current
// theme's colours on its secondary background.
class ThemeSampleTaskRow : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeSampleTaskRow(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
