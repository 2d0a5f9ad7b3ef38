#pragma once

#include "kit/ThemeColorRole.h"

#include <QString>
#include <QWidget>

// A status colour of the theme as a 20-point dot, labelled below. Takes all
// the width it is offered.
class StatusPreview : public QWidget
{
    Q_OBJECT

public:
    StatusPreview(ThemeColorRole color, const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColorRole m_color;
    QString m_label;
};
