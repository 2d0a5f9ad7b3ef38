#pragma once

#include <QColor>
#include <QWidget>

// A task's project or area: a glyph and a one-line name in a given colour.
class LocationBadge : public QWidget
{
    Q_OBJECT

public:
    LocationBadge(const QString &icon, const QString &name, const QColor &color, QWidget *parent = nullptr);

    QString icon() const;
    QString name() const;
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_name;
    QColor m_color;
};
