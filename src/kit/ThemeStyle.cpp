/*
 * Overrides Fusion where its outlines, scroll bars and focus marks need other colours, and hands
 * the rest back to it. The drawing methods take their colours from the palette in the style option
 * and know nothing of the theme, so the palette set by applyToApplication is what drives them.
 * Outlines and scroll bars blend the window colour towards the text colour, while the focus marks
 * start from the highlight. pixelMetric reserves the margin in which drawControl paints the ring,
 * so those two must change together.
 */
#include "kit/ThemeStyle.h"

#include "kit/Contrast.h"
#include "kit/FocusRing.h"
#include "kit/ThemePalette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {
QColor blendedColor(const QColor &from, const QColor &to, qreal amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}
} // namespace

ThemeStyle::ThemeStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("ThemeStyle"));
}

std::optional<QColor> ThemeStyle::indicatorOutline(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    if (window.lightnessF() >= 0.5)
        return std::nullopt;
    // A window grey of 32 under text of 224 gives an outline of about 109.
    return blendedColor(window, palette.color(QPalette::WindowText), 0.4);
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    // The keyboard's mark on a list's current row: Fusion lays a light
    // translucent gradient over the row, which lifts a chosen row's fill
    // until its highlighted text no longer reaches 4.5:1. The mark is drawn
    // as Fusion's outline alone.
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractItemView *>(widget)) {
        // Focus that did not come from the keyboard leaves no mark on the row.
        if (!(option->state & State_KeyboardFocusChange))
            return;
        // The two steps divide the brightness by 1.25 and then by 1.2, so 240 becomes 192 and then
        // 160.
        QColor outline = option->palette.color(QPalette::Highlight).darker(125).darker(120);
        outline.setAlpha(80);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset centres the one-pixel line on the row's outermost pixels, so none
        // of it falls outside the rectangle.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
        painter->restore();
        return;
    }
    // Fusion outlines these in the window colour made darker by this much.
    int darkening = 0;
    // These factors are undone further down and so must equal Fusion's own. For a check box, an
    // outline grey of 100 is passed on as a window of 140, which Fusion darkens back to 100.
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_FrameLineEdit: darkening = 140; break;
    case PE_IndicatorRadioButton: darkening = 150; break;
    default: break;
    }
    // An element without a factor, a missing option and a light window all leave this empty, and
    // Fusion then draws with the option it was given.
    const std::optional<QColor> outline =
        darkening && option ? indicatorOutline(option->palette) : std::optional<QColor>();
    if (!outline) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The window colour Fusion is handed is the outline made lighter by as
    // much, so the outline comes out as asked. These elements use the window
    // colour for nothing else.
    const QColor window = outline->lighter(darkening);
    // The option is const, so a copy carries the changed window colour. The copy keeps the
    // concrete type because a plain QStyleOption would lose the button or frame fields and fail
    // the casts made on it.
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
        QStyleOptionButton copy(*button);
        copy.palette.setColor(QPalette::Window, window);
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    } else if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
        QStyleOptionFrame copy(*frame);
        copy.palette.setColor(QPalette::Window, window);
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    } else {
        QStyleOption copy(*option);
        copy.palette.setColor(QPalette::Window, window);
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    }
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const auto *bar = control == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider *>(option) : nullptr;
    if (!bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QColor window = bar->palette.color(QPalette::Window);
    const QColor text = bar->palette.color(QPalette::WindowText);
    const bool dark = window.lightnessF() < 0.5;
    const bool active = bar->state & State_Enabled;
    // activeSubControls names the part being used, so pressing an arrow does not tint the handle.
    const bool pressed = bar->activeSubControls & SC_ScrollBarSlider && bar->state & State_Sunken;
    const bool hovered = bar->activeSubControls & SC_ScrollBarSlider && bar->state & State_MouseOver;

    // The arrows as Fusion draws them; the groove and the handle here.
    QStyleOptionSlider arrows(*bar);
    // Fusion gets the arrow parts alone; with the full set it would paint its own groove and
    // handle over these.
    arrows.subControls = bar->subControls & (SC_ScrollBarAddLine | SC_ScrollBarSubLine);
    painter->save();
    painter->fillRect(subControlRect(control, bar, SC_ScrollBarGroove, widget),
                      blendedColor(window, text, dark ? 0.04 : 0.03));
    painter->restore();
    if (arrows.subControls)
        QProxyStyle::drawComplexControl(control, &arrows, painter, widget);
    // With nothing to scroll, or a disabled bar, only the groove and arrows remain.
    if (!(bar->subControls & SC_ScrollBarSlider) || !active || bar->minimum == bar->maximum)
        return;
    const QRect handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    if (handle.isEmpty())
        return;
    // Pressed wins over hovered: on a dark window the amount is 0.38 at rest, 0.46 hovered and
    // 0.54 pressed.
    const qreal amount = (dark ? 0.38 : 0.34) + (pressed ? 0.16 : hovered ? 0.08 : 0.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(blendedColor(window, text, amount));
    const QRectF inset = QRectF(handle).adjusted(2, 2, -2, -2);
    // Half the shorter side makes the ends full half circles: a handle of 14 by 60 shrinks to 10
    // by 56 and gets a radius of 5.
    const qreal radius = std::min(inset.width(), inset.height()) / 2.0;
    painter->drawRoundedRect(inset, radius, radius);
    painter->restore();
}

QColor ThemeStyle::focusRingColor(const QPalette &palette)
{
    return Contrast::readable(palette.color(QPalette::Highlight), palette.color(QPalette::Window), Contrast::largeText);
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element != CE_FocusFrame) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(focusRingColor(option->palette), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 4, 4);
    painter->restore();
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Equal to the ring's line width, which lets the ring lie around the control instead of over
    // its edge.
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
        return 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// Can be called again for another theme: QApplication owns the style once set, and later calls
// that find it in place replace only the palette.
void ThemeStyle::applyToApplication(const Theme &theme)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    FocusRing::install();
    // The style first: a new style brings its own standard palette.
    if (!qobject_cast<ThemeStyle *>(QApplication::style()))
        QApplication::setStyle(new ThemeStyle);
    QApplication::setPalette(ThemePalette::build(theme));
}

#include "moc_ThemeStyle.cpp"
