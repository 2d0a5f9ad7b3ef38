#pragma once

#include <QColor>
#include <QWidget>

// One counter of the delegate detail: a symbol, a number and a caption in
// one colour, on a tinted rounded card. A value that could not be read is
// shown as a dash.
class DelegateStatTile : public QWidget
{
    Q_OBJECT
public:
    DelegateStatTile(const QString &title, qint64 value, const QString &icon, const QColor &color,
                     QWidget *parent = nullptr);

    void setValue(qint64 value);
    void setUnknown(bool unknown);
    QString valueText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    qint64 m_value = 0;
    bool m_unknown = false;
    QString m_icon;
    QColor m_color;
};
