/*
 * Paints an effort as a rounded chip holding a clock glyph and text. Everything that depends on
 * the compact flag is decided in one layout helper, which sizing and painting both call, so the
 * room asked for matches the room drawn in.
 */
#include "kit/EffortBadge.h"

#include "data/GTDEffort.h"
#include "kit/GlyphTextRow.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace {

struct Layout {
    qreal horizontalPadding;
    qreal verticalPadding;
    GlyphTextRow row;
};

Layout layoutFor(const QWidget &widget, const QString &effort, bool compact)
{
    Layout layout{compact ? 4.0 : 6.0, compact ? 2.0 : 3.0, {}};
    layout.row.symbolName = QStringLiteral("clock");
    layout.row.glyphFont = widget.font();
    // The widget's own family and style are kept; only the point size is replaced.
    layout.row.glyphFont.setPointSizeF(compact ? 9 : 10);
    layout.row.text = EffortBadge::displayText(effort);
    layout.row.textFont = widget.font();
    layout.row.textFont.setPointSizeF(compact ? 10 : 11);
    layout.row.spacing = 3;
    return layout;
}

} // namespace

EffortBadge::EffortBadge(const QString &effort, bool compact, QWidget *parent)
    : QWidget(parent)
    , m_effort(effort)
    , m_compact(compact)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString EffortBadge::effort() const
{
    return m_effort;
}

QString EffortBadge::displayText(const QString &effort)
{
    if (const std::optional<qint64> minutes = GTDEffort::parseToMinutes(effort))
        return GTDEffort::formatMinutesDisplay(*minutes);
    return effort;
}

QSize EffortBadge::sizeHint() const
{
    const Layout layout = layoutFor(*this, m_effort, m_compact);
    // The padding counts on both sides, so a compact badge is 8 wider and 4 higher than its row, a
    // normal one 12 and 6.
    return layout.row.sizeHint()
        + QSizeF(2 * layout.horizontalPadding, 2 * layout.verticalPadding).toSize();
}

void EffortBadge::paintEvent(QPaintEvent *)
{
    const Layout layout = layoutFor(*this, m_effort, m_compact);
    const QColor accent = ThemeAwareView::themeFor(this).accent();
    QColor fill = accent;
    // Scales the accent's own opacity instead of replacing it: an accent at 0.5 gives a fill at
    // 0.075.
    fill.setAlphaF(accent.alphaF() * 0.15);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(outline, fill);
    // Takes off the same padding that sizeHint added, so at its hinted size the badge leaves the
    // row exactly what the row asked for.
    const QRectF content = QRectF(rect()).adjusted(layout.horizontalPadding, layout.verticalPadding,
                                                   -layout.horizontalPadding, -layout.verticalPadding);
    layout.row.paint(painter, content, accent);
}

#include "moc_EffortBadge.cpp"
