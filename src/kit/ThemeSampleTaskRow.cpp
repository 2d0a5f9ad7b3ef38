/*
 * Paints a mock task row by hand, with no child widgets. sizeHint and paintEvent measure the same
 * fonts, so the height asked of the layout is the height the painting needs; a change to a font,
 * to the gap of 2 or to the padding has to be made in both. Painting works inwards from the two
 * ends of the padded rectangle: glyph on the left, star on the right, then the title and the
 * metadata line between them.
 */
#include "kit/ThemeSampleTaskRow.h"

#include "base/L.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int sampleRowPadding = 10;
constexpr int sampleRowSpacing = 8;

struct SampleMeta {
    const char *symbol;
    QString text;
    QColor color;
};

} // namespace

ThemeSampleTaskRow::ThemeSampleTaskRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sampleTaskRow"));
    setAccessibleName(L::Appearance::sampleTaskTitle());
    // The fixed vertical policy makes the height from sizeHint binding, while its width of 320 is
    // only a wish the layout may exceed.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ThemeSampleTaskRow::sizeHint() const
{
    const int title = QFontMetrics(TextStyle::scaled(13)).height();
    const int meta = QFontMetrics(TextStyle::caption()).height();
    const int glyph = QFontMetrics(TextStyle::title3()).height();
    // With a glyph of 20, a title of 16 and a caption of 13, the text needs 16 + 2 + 13 = 31,
    // which beats the glyph, and the row becomes 31 + 20 = 51 high.
    return {320, qMax(glyph, title + 2 + meta) + 2 * sampleRowPadding};
}

void ThemeSampleTaskRow::paintEvent(QPaintEvent *)
{
    // Looked up on each paint, so a repaint is enough to pick up another theme.
    const Theme &theme = ThemeAwareView::themeFor(this);
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(outline, theme.backgroundSecondary());

    const QRect inner = rect().adjusted(sampleRowPadding, sampleRowPadding, -sampleRowPadding, -sampleRowPadding);
    const int glyph = QFontMetrics(TextStyle::title3()).height();
    painter.drawPixmap(inner.left(), inner.center().y() - glyph / 2,
                       SymbolIcon::pixmap(QStringLiteral("bolt.circle.fill"), theme.gtdNext(), glyph, ratio));

    const QFont captionFont = TextStyle::caption();
    const int star = QFontMetrics(captionFont).height();
    painter.drawPixmap(inner.right() - star, inner.center().y() - star / 2,
                       SymbolIcon::pixmap(QStringLiteral("star.fill"), theme.statusFocus(), star, ratio));

    const QFont titleFont = TextStyle::scaled(13);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int metaHeight = QFontMetrics(captionFont).height();
    int x = inner.left() + glyph + sampleRowSpacing;
    // Both text lines are centred as one block: heights of 16 and 13 start it 15 above the middle.
    int y = inner.center().y() - (titleHeight + 2 + metaHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(theme.text());
    // The width ends one spacing before the star; a longer title is cut off there, not elided.
    painter.drawText(QRect(x, y, inner.right() - star - sampleRowSpacing - x, titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, L::Appearance::sampleTaskTitle());

    y += titleHeight + 2;
    const SampleMeta items[] = {
        {"folder", L::Appearance::sampleProject(), theme.textSecondary()},
        {"calendar", L::Appearance::sampleToday(), theme.statusDueToday()},
        {"tag", L::Appearance::sampleContext(), theme.textTertiary()},
    };
    const int metaGlyph = QFontMetrics(TextStyle::caption2()).height();
    painter.setFont(captionFont);
    for (const SampleMeta &item : items) {
        painter.drawPixmap(x, y + (metaHeight - metaGlyph) / 2,
                           SymbolIcon::pixmap(QLatin1String(item.symbol), item.color, metaGlyph, ratio));
        // x walks along the line. A glyph of 12 and a text of 40 put the next item 12 + 4 + 40 + 8
        // = 64 further right.
        x += metaGlyph + 4;
        painter.setPen(item.color);
        const int width = QFontMetrics(captionFont).horizontalAdvance(item.text);
        painter.drawText(QRect(x, y, width + 1, metaHeight), Qt::AlignLeft | Qt::AlignVCenter, item.text);
        x += width + sampleRowSpacing;
    }
}

#include "moc_ThemeSampleTaskRow.cpp"
