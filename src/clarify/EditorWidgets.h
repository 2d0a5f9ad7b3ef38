#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Small building blocks shared by the task editor, the scheduling popover
// and the calendar event sheet: dividers, captions, labelled sections and
// tinted chips in the sheets' look.
namespace EditorWidgets {

QFrame *divider(QWidget *parent);
QFrame *verticalDivider(QWidget *parent);
// A caption-size label in a colour; an invalid colour keeps the theme's text
// colour.
QLabel *caption(const QString &text, const QColor &color, QWidget *parent);
// A symbol drawn in a colour, 14 pixels.
QLabel *symbolLabel(const QString &symbol, const QColor &color, QWidget *parent);
// A caption (with an optional symbol before it) above a control or layout.
QVBoxLayout *section(const QString &title, QWidget *control, const QString &symbol = {}, const QColor &color = {});
QVBoxLayout *section(const QString &title, QLayout *content, const QString &symbol = {}, const QColor &color = {});
// A flat, rounded, checkable-looking chip button.
QToolButton *chipButton(QWidget *parent);
// Text (and, when `filled`, a background at 20 % and a border) in a colour,
// the text made readable on the theme's background under that fill.
void tint(QAbstractButton *button, const QColor &color, bool filled = true);
// A push button filled with a colour, its text in the colour that reads on
// the fill (white or a near-black, Contrast::textOn()).
void tintButton(QPushButton *button, const QColor &color);
void setCaptionFont(QWidget *widget);
QColor tealColor();
// The colour, or the theme's text colour of the widget when it is invalid.
QColor textColorOr(const QColor &color, const QWidget *widget);

} // namespace EditorWidgets
