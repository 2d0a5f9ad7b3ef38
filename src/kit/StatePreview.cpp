/*
 * Paints a symbol centred in a band 30 pixels high, with its label 4 pixels below. sizeHint() and
 * paintEvent() use the same constants and caption font, so a change to one must be matched in the
 * other or the label is cut off.
 */
#include "kit/StatePreview.h"

#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>

namespace {

constexpr int stateGlyphFrame = 30;
constexpr int stateSpacing = 4;

} // namespace

StatePreview::StatePreview(ThemeColorRole color, const QString &label, const QString &icon, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_label(label)
    , m_icon(icon)
{
    setObjectName(QStringLiteral("statePreview"));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StatePreview::sizeHint() const
{
    const QFontMetrics metrics(TextStyle::caption2());
    // At least 40 wide; a caption font 13 high gives 30 + 4 + 13 = 47.
    return {qMax(40, metrics.horizontalAdvance(m_label)), stateGlyphFrame + stateSpacing + metrics.height()};
}

void StatePreview::paintEvent(QPaintEvent *)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int glyph = QFontMetrics(TextStyle::title2()).height();
    // The role is a pointer to a Theme member function, called at each paint, so a repaint is
    // enough to follow a new theme.
    const QPixmap pixmap = SymbolIcon::pixmap(m_icon, (theme.*m_color)(), glyph, devicePixelRatioF());
    // A glyph 24 high starts at (30 - 24) / 2 = 3. Without a pixmap only the label is drawn.
    if (!pixmap.isNull())
        painter.drawPixmap((width() - glyph) / 2, (stateGlyphFrame - glyph) / 2, pixmap);
    painter.setFont(TextStyle::caption2());
    painter.setPen(theme.textSecondary());
    painter.drawText(QRect(0, stateGlyphFrame + stateSpacing, width(), height() - stateGlyphFrame - stateSpacing),
                     Qt::AlignHCenter | Qt::AlignTop, m_label);
}

#include "moc_StatePreview.cpp"
