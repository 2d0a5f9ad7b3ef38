#pragma once

#include <QColor>
#include <QWidget>

// One statistic of an area: its symbol in the given colour beside the value,
// the label under them.
class AreaStatBox : public QWidget
{
    Q_OBJECT
public:
    AreaStatBox(const QString &label, qint64 value, const QString &icon, const QColor &color, QWidget *parent = nullptr);
};
