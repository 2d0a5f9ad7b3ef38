#pragma once

#include <QColor>
#include <QWidget>

// One counter of the welcome window: symbol and label, the figure in its
// colour, and a subtitle, on a pale rounded box.
class WelcomeStatBox : public QWidget
{
    Q_OBJECT
public:
    WelcomeStatBox(const QString &icon, const QString &label, QWidget *parent = nullptr);

    void setValue(qint64 value, const QColor &color, const QString &subtitle);
    QString valueText() const { return m_value; }
    QString subtitle() const { return m_subtitle; }
    QColor color() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_label;
    QString m_value = QStringLiteral("0");
    QColor m_color;
    QString m_subtitle;
};
