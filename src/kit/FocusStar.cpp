/*
 * Shows a star that is either a working button or a mere mark, depending on whether it was given
 * an action. Without an action and with the flag off it counts as empty, takes no room and paints
 * nothing. Symbol, colour and size are derived from the flag on demand, so a change needs only a
 * new layout and a repaint.
 */
#include "kit/FocusStar.h"

#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>

FocusStar::FocusStar(bool isFocus, int size, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_isFocus(isFocus)
    , m_size(size)
    , m_action(std::move(action))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_action) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] { m_action(); });
    } else {
        // Without an action, clicks pass through to the widget beneath and the keyboard focus
        // skips the star.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

bool FocusStar::isFocus() const
{
    return m_isFocus;
}

void FocusStar::setIsFocus(bool isFocus)
{
    m_isFocus = isFocus;
    // Without an action the flag switches the size hint between 0 and m_size, so the layout has to
    // be told.
    updateGeometry();
    update();
}

bool FocusStar::hasAction() const
{
    return bool(m_action);
}

bool FocusStar::isEmpty() const
{
    return !m_action && !m_isFocus;
}

QString FocusStar::symbolName() const
{
    return m_isFocus ? QStringLiteral("star.fill") : QStringLiteral("star");
}

QColor FocusStar::color() const
{
    if (m_isFocus)
        return ThemeAwareView::themeFor(this).statusFocus();
    QColor grey = NamedColor::secondary();
    grey.setAlphaF(0.5);
    return grey;
}

QSize FocusStar::sizeHint() const
{
    return isEmpty() ? QSize(0, 0) : QSize(m_size, m_size);
}

QSize FocusStar::minimumSizeHint() const
{
    return sizeHint();
}

void FocusStar::paintEvent(QPaintEvent *)
{
    if (isEmpty())
        return;
    const QPixmap glyph = SymbolIcon::pixmap(symbolName(), color(), m_size, devicePixelRatioF());
    if (glyph.isNull())
        return;
    QPainter painter(this);
    // Centres the glyph: in a 24 by 24 widget a size of 16 puts its corner at 4, 4.
    const QPointF topLeft = QRectF(rect()).center() - QPointF(m_size / 2.0, m_size / 2.0);
    painter.drawPixmap(topLeft, glyph);
}

#include "moc_FocusStar.cpp"
