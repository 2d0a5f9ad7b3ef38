/*
 * Draws one symbol, chosen and coloured by the state text, in the middle of the widget. Symbol and
 * colour are looked up again at each paint, so nothing needs refreshing but the picture when the
 * state changes.
 */
#include "kit/GTDStateIcon.h"

#include "kit/GTDStateStyle.h"
#include "kit/SymbolIcon.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>

GTDStateIcon::GTDStateIcon(const QString &state, bool filled, int size, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_filled(filled)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString GTDStateIcon::state() const
{
    return m_state;
}

void GTDStateIcon::setState(const QString &state)
{
    m_state = state;
    // A repaint is enough, since the size hint depends on the given size and not on the state.
    update();
}

QString GTDStateIcon::symbolName() const
{
    const GTDStateStyle style = GTDStateStyle::forState(m_state);
    return m_filled ? style.filledIcon : style.icon;
}

QColor GTDStateIcon::color() const
{
    return GTDStateStyle::forState(m_state).color(ThemeAwareView::themeFor(this));
}

QSize GTDStateIcon::sizeHint() const
{
    return QSize(m_size, m_size);
}

void GTDStateIcon::paintEvent(QPaintEvent *)
{
    const QPixmap glyph = SymbolIcon::pixmap(symbolName(), color(), m_size, devicePixelRatioF());
    if (glyph.isNull())
        return;
    QPainter painter(this);
    // The pixmap may have more pixels than it covers on a dense screen, so it is placed by its
    // logical size. In a 20 pixel widget a 14 pixel glyph has centres 9 and 6, hence an offset of
    // 3.
    const QSize logical = glyph.deviceIndependentSize().toSize();
    painter.drawPixmap(QRect(QPoint(0, 0), logical).translated(rect().center() - QRect(QPoint(0, 0), logical).center()),
                       glyph);
}

#include "moc_GTDStateIcon.cpp"
