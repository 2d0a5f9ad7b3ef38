#pragma once

#include <QColor>
#include <QLabel>

#include <functional>

// A label in a fixed colour (a caption's secondary grey, a summary's
// purple), or in a colour of the theme it shows in, darkened or lightened
// just until it reads (4.5:1, or the minimum set) on the window it shows
// in, and again whenever the theme (the palette) changes.
class ReadableLabel : public QLabel
{
    Q_OBJECT
public:
    // The colour the label is meant to have, asked again at every change of
    // theme: a theme's colour follows the theme the label shows in.
    using ColorSource = std::function<QColor(const QWidget *label)>;

    ReadableLabel(const QString &text, const QColor &color, QWidget *parent = nullptr);
    ReadableLabel(const QString &text, ColorSource color, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    // The contrast the label's colour is made to reach (Contrast::bodyText
    // unless set; Contrast::smallText for a caption-size label).
    void setMinimumContrast(double minimum);

    // The colour `widget` is drawn on: the first opaque window colour of its
    // parents, with the translucent fills (a tinted box, a framed group)
    // between laid over it.
    static QColor surfaceUnder(const QWidget *widget);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyColor();

    ColorSource m_color;
    double m_minimum;
    bool m_applying = false;
};
