#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The small pieces of look the capture forms share: captions, coloured
// symbols and the filled, borderless text fields.
class CaptureStyle
{
public:
    // A colour at an opacity, as a style sheet colour.
    static QString rgba(const QColor &color, qreal opacity);
    // `ink` as it reads (4.5:1) as text on `tint` (none when invalid) laid
    // over what `widget` is drawn on.
    static QColor readableOn(const QColor &ink, const QColor &tint, const QWidget *widget);
    // A caption-sized label in the secondary colour.
    static QLabel *caption(const QString &text, QWidget *parent);
    // A symbol drawn in one colour at `size` pixels.
    static QLabel *symbol(const QString &name, const QColor &color, int size, QWidget *parent);
    static void setSymbol(QLabel *label, const QString &name, const QColor &color, int size);
    // A hidden, wrapping caption-sized line in red, named `name`, for the
    // failure a sheet shows beside its buttons.
    static QLabel *errorLine(const QString &name, QWidget *parent);
    // A thin line between the parts of a capture form.
    static QFrame *divider(QWidget *parent);
    // A borderless field on the secondary colour at low opacity.
    static void fillField(QWidget *field, int padding, int radius = 8, qreal opacity = 0.15);
    // A row of a coloured symbol and a text, `gap` apart, for checkbox
    // labels and section headings.
    static QWidget *symbolText(const QString &symbolName, const QColor &color, const QString &text,
                               qreal points, QWidget *parent, int gap = 4);
};
