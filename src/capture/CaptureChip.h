#pragma once

#include <QAbstractButton>
#include <QColor>

// A small selectable chip: a symbol and a text in a rounded box. Selected,
// it is drawn in its colour on that colour at low opacity with an outline;
// otherwise in the secondary colour without one. The form that shows it
// decides the selection.
class CaptureChip : public QAbstractButton
{
    Q_OBJECT

public:
    CaptureChip(const QString &symbol, const QString &text, const QColor &color, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // How strongly a chosen chip is filled with its colour.
    qreal selectedOpacity() const { return m_selectedOpacity; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    QString symbol() const { return m_symbol; }
    // Padding and radius; the defaults are those of the state chips.
    void setMetrics(int horizontalPadding, int verticalPadding, int radius, qreal selectedOpacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_color;
    bool m_selected = false;
    int m_hPadding = 10;
    int m_vPadding = 6;
    int m_radius = 6;
    qreal m_selectedOpacity = 0.25;
};
