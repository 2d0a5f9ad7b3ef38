/*
 * Builds the small widgets and layouts the editing sheets are made of, and colours buttons for the
 * current theme. The section functions stack a caption row above a control or layout and return a
 * layout that the caller still has to place. tint keeps its colour and fill on the button as
 * dynamic properties, and one theme connection per button reads them back through applyTint, so a
 * theme change repaints the latest call. tintButton sets its style once and does not follow the
 * theme.
 */
#include "clarify/EditorWidgets.h"

#include "kit/Contrast.h"
#include "kit/ReadableLabel.h"

#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace EditorWidgets {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame draws its line in the foreground colour, so the style sheet's color is what
    // paints it. Mid-grey at alpha 40 of 255, about 16 %, shows on light and dark backgrounds
    // alike.
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,40);"));
    return line;
}

QFrame *verticalDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // Alpha 77 of 255 is about 30 %, stronger than the horizontal divider's.
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,77);"));
    return line;
}

// Scales the font the widget has now: 10 points become 8.5, and a second call would shrink them
// again to 7.225. The font must be sized in points, as pointSizeF() is -1 for one sized in pixels.
void setCaptionFont(QWidget *widget)
{
    QFont f = widget->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    widget->setFont(f);
}

QLabel *caption(const QString &text, const QColor &color, QWidget *parent)
{
    // A coloured caption is made readable on the theme it shows in, past
    // body text by the margin its smaller glyphs need.
    if (!color.isValid()) {
        auto *label = new QLabel(text, parent);
        setCaptionFont(label);
        return label;
    }
    auto *label = new ReadableLabel(text, color, parent);
    label->setMinimumContrast(Contrast::smallText);
    setCaptionFont(label);
    return label;
}

QLabel *symbolLabel(const QString &symbol, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(SymbolIcon::pixmap(symbol, color, 14, parent ? parent->devicePixelRatioF() : 1.0));
    return label;
}

namespace {

// The labels start without a parent; they get one when the finished layout is installed on a
// widget, so the caller must place it.
QHBoxLayout *sectionTitleRow(const QString &title, const QString &symbol, const QColor &color)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    if (!symbol.isEmpty())
        row->addWidget(symbolLabel(symbol, color, nullptr));
    row->addWidget(caption(title, NamedColor::secondary(), nullptr));
    row->addStretch(1);
    return row;
}

} // namespace

QVBoxLayout *section(const QString &title, QWidget *control, const QString &symbol, const QColor &color)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(4);
    box->addLayout(sectionTitleRow(title, symbol, color));
    box->addWidget(control);
    return box;
}

QVBoxLayout *section(const QString &title, QLayout *content, const QString &symbol, const QColor &color)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(4);
    box->addLayout(sectionTitleRow(title, symbol, color));
    box->addLayout(content);
    return box;
}

// The button is not made checkable here. A caller that wants the checked border from tint() has to
// call setCheckable(true) itself.
QToolButton *chipButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(12, 12));
    setCaptionFont(button);
    return button;
}

namespace {

// The tint of a button as its colour and theme ask now.
void applyTint(QAbstractButton *button, const QColor &color, bool filled)
{
    // Only three of the four markers are filled, leaving %4 for the alpha. Teal gives
    // "rgba(48,176,199,%4)", which then serves both the fill and the border.
    const QString rgba =
        QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue());
    // The fill applies to tool buttons only; another kind of button gets just the text colour,
    // even with `filled` set.
    const bool box = filled && qobject_cast<QToolButton *>(button);
    // The text in the colour made readable on what it lies on: the theme's
    // background (4.5:1), or a chip's short word on the box's 20 % fill of
    // the colour (past that by the margin small glyphs need).
    QColor surface = ThemeAwareView::themeFor(button).background();
    double minimum = Contrast::bodyText;
    if (box) {
        QColor fill = color;
        fill.setAlpha(51);
        surface = Contrast::over(fill, surface);
        minimum = Contrast::smallText;
    }
    QString style = QStringLiteral("color: %1;").arg(Contrast::readable(color, surface, minimum).name());
    if (box) {
        // The border is 1px wide in both states and merely transparent when unchecked, so checking
        // a chip does not change its size. The checked state is read at this moment: after a
        // toggle, tint() must run again to update the border.
        style += QStringLiteral(" background: %1; border: 1px solid %2; border-radius: 5px; padding: 4px 8px;")
                     .arg(rgba.arg(51), rgba.arg(button->isChecked() ? 255 : 0));
    }
    button->setStyleSheet(style);
}

} // namespace

void tint(QAbstractButton *button, const QColor &color, bool filled)
{
    // Stored before the connection below is made, because its handler reads these properties and
    // not the arguments of the first call.
    button->setProperty("tintColor", color);
    button->setProperty("tintFilled", filled);
    applyTint(button, color, filled);
    // Made again for the new background once the theme has changed.
    if (!button->property("tintFollowsTheme").toBool()) {
        // Marks the button as connected, so repeated calls do not pile up handlers that each
        // restyle it.
        button->setProperty("tintFollowsTheme", true);
        QObject::connect(&ThemeManager::shared(), &ThemeManager::currentThemeChanged, button, [button] {
            // Queued, so the restyle runs after the slots called directly for this change. With
            // the button as context, it is dropped if the button is destroyed first.
            QMetaObject::invokeMethod(
                button,
                [button] {
                    applyTint(button, button->property("tintColor").value<QColor>(),
                              button->property("tintFilled").toBool());
                },
                Qt::QueuedConnection);
        });
    }
}

void tintButton(QPushButton *button, const QColor &color)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(%1,%2,%3); color: %4; border-radius: 5px; padding: 5px 14px; }"
                       " QPushButton:disabled { background: rgba(%1,%2,%3,90); color: rgba(255,255,255,160); }")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(Contrast::textOn(color).name()));
}

QColor textColorOr(const QColor &color, const QWidget *widget)
{
    if (color.isValid())
        return color;
    return ThemeAwareView::themeFor(widget).text();
}

QColor tealColor()
{
    return QColor(48, 176, 199);
}

} // namespace EditorWidgets
