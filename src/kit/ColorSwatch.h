#pragma once

#include "kit/ThemeColorRole.h"

#include <QString>
#include <QWidget>

// A theme colour shown as a rounded block 40 high with a thin divider-
// coloured border inside its edge, labelled below. Takes all the width it
// is offered.
class ColorSwatch : public QWidget
{
    Q_OBJECT

public:
    ColorSwatch(ThemeColorRole color, const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColorRole m_color;
    QString m_label;
};
