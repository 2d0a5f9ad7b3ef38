#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// One figure of an area's velocity: a coloured symbol and a bold value over
// a small label.
class VelocityStat : public QWidget
{
    Q_OBJECT
public:
    VelocityStat(const QString &label, const QString &icon, const QColor &color, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;

private:
    QLabel *m_value;
};
