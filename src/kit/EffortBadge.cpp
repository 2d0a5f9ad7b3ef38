#include "kit/EffortBadge.h"

#include "kit/GlyphTextRow.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>
#include <QPainterPath>

#include <limits>
#include <optional>

namespace {

// A whole decimal number with an optional sign, as org effort texts hold.
std::optional<qint64> wholeNumber(const QString &text)
{
    const QString digits = text.startsWith(u'+') || text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// "H:MM" as minutes; nothing for any other shape, or a count too large to hold.
std::optional<qint64> parseToMinutes(const QString &effort)
{
    const QStringList pieces = effort.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<qint64> hours = wholeNumber(pieces[0]);
    const std::optional<qint64> minutes = wholeNumber(pieces[1]);
    if (!hours || !minutes)
        return std::nullopt;
    qint64 total = 0;
    if (__builtin_mul_overflow(*hours, qint64(60), &total) || __builtin_add_overflow(total, *minutes, &total))
        return std::nullopt;
    return total;
}

QString formatMinutesDisplay(qint64 minutes)
{
    if (minutes > -60 && minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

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
    if (const std::optional<qint64> minutes = parseToMinutes(effort))
        return formatMinutesDisplay(*minutes);
    return effort;
}

QSize EffortBadge::sizeHint() const
{
    const Layout layout = layoutFor(*this, m_effort, m_compact);
    return layout.row.sizeHint()
        + QSizeF(2 * layout.horizontalPadding, 2 * layout.verticalPadding).toSize();
}

void EffortBadge::paintEvent(QPaintEvent *)
{
    const Layout layout = layoutFor(*this, m_effort, m_compact);
    const QColor accent = ThemeAwareView::themeFor(this).accent();
    QColor fill = accent;
    fill.setAlphaF(accent.alphaF() * 0.15);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(outline, fill);
    const QRectF content = QRectF(rect()).adjusted(layout.horizontalPadding, layout.verticalPadding,
                                                   -layout.horizontalPadding, -layout.verticalPadding);
    layout.row.paint(painter, content, accent);
}
