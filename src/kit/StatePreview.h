#pragma once

#include "kit/ThemeColorRole.h"

#include <QString>
#include <QWidget>

// A GTD state's symbol in its theme colour, labelled below. Takes all the
// width it is offered.
class StatePreview : public QWidget
{
    Q_OBJECT

public:
    StatePreview(ThemeColorRole color, const QString &label, const QString &icon, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColorRole m_color;
    QString m_label;
    QString m_icon;
};
