/*
 * Paints a clickable card by hand on top of QAbstractButton, which supplies the click handling and
 * holds the title as its text. The constructor fixes the texts and colour; later only the badge
 * and the hover state change, and both ask for a repaint. Layout is worked out anew at each paint
 * from the current width, with shownSubtitle deciding whether the subtitle takes one line or two.
 * The width it wraps to has to agree with the space paintEvent leaves beside the key hint.
 */
#include "home/NavigationCard.h"

#include "home/HomeStyle.h"
#include "kit/Contrast.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

NavigationCard::NavigationCard(const QString &icon, const QString &title, const QString &subtitle,
                               const QString &shortcut, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_subtitle(subtitle)
    , m_shortcut(shortcut)
    , m_color(color)
{
    setText(title);
    setAccessibleName(title);
    // The whole texts, for a card too narrow to show them.
    setToolTip(title + QLatin1Char('\n') + subtitle);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NavigationCard::setBadge(std::optional<qint64> badge)
{
    // Counts below 1 are dropped here, -1 included, so paintEvent need only ask whether a value is
    // present before it prints the number.
    m_badge = badge && *badge >= 1 ? badge : std::nullopt;
    update();
}

QSize NavigationCard::sizeHint() const
{
    // The height is the 56 pixel tile with 16 above and below it, the same margin the tile has on
    // its left. The width is only a wish, since the horizontal policy is Expanding; the height is
    // Fixed.
    return QSize(300, 56 + 32);
}

int NavigationCard::subtitleWidth() const
{
    const int shortcutWidth = HomeStyle::capsuleWidth(HomeStyle::font(11, QFont::Medium), m_shortcut, 8);
    // Must match the textRight - x that paintEvent draws into, or lines would be cut off or
    // wrapped too early. With a card 300 wide and a key hint 40 wide, this gives 300 - 16 - 40 -
    // 12 - 88 = 144; paintEvent has the hint's left at 244, textRight at 232, and 232 - 88 = 144.
    // A very narrow card gives 0 rather than a negative width.
    return qMax(0, width() - 16 - shortcutWidth - 12 - kTextLeft);
}

QStringList NavigationCard::shownSubtitle() const
{
    const QFontMetrics metrics(HomeStyle::font(12));
    const int available = subtitleWidth();
    if (metrics.horizontalAdvance(m_subtitle) <= available)
        return {m_subtitle};
    // The first line takes as many whole words as fit; the rest goes on the
    // second, elided where it is still too long.
    const QStringList words = m_subtitle.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first;
    // Counts the words already placed in the first line, so after the loop it is also the index of
    // the first word for the second line.
    qsizetype used = 0;
    for (; used < words.size(); ++used) {
        const QString longer = first.isEmpty() ? words[used] : first + QLatin1Char(' ') + words[used];
        if (metrics.horizontalAdvance(longer) > available)
            break;
        first = longer;
    }
    // Not even the first word fits, so wrapping would leave an empty first line; the whole
    // subtitle is elided on one line instead.
    if (first.isEmpty())
        return {metrics.elidedText(m_subtitle, Qt::ElideRight, available)};
    const QString rest = words.mid(used).join(QLatin1Char(' '));
    return {first, metrics.elidedText(rest, Qt::ElideRight, available)};
}

void NavigationCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavigationCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavigationCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = HomeStyle::secondary(this);
    // The half pixel inset centres the 1 pixel border on whole pixels, which keeps it sharp and
    // inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(m_hovered ? HomeStyle::withAlpha(secondary, 0.15) : QColor(Qt::transparent));
    p.setPen(QPen(m_hovered || hasFocus() ? HomeStyle::withAlpha(m_color, 0.5) : HomeStyle::withAlpha(secondary, 0.15), 1));
    p.drawRoundedRect(card, 12, 12);

    const QRectF tile(16, (height() - 56) / 2.0, 56, 56);
    p.setPen(Qt::NoPen);
    p.setBrush(HomeStyle::withAlpha(m_color, 0.15));
    p.drawRoundedRect(tile, 12, 12);
    p.drawPixmap(int(tile.center().x()) - 12, int(tile.center().y()) - 12, HomeStyle::symbol(m_icon, m_color, 24, this));

    const QFont titleFont = HomeStyle::font(16, QFont::DemiBold);
    const QFont subtitleFont = HomeStyle::font(12);
    const QFont shortcutFont = HomeStyle::font(11, QFont::Medium);
    const int shortcutWidth = HomeStyle::capsuleWidth(shortcutFont, m_shortcut, 8);
    const int shortcutHeight = QFontMetrics(shortcutFont).height() + 8;
    // The title has the card's whole width; the shortcut sits at the right
    // of the subtitle's line, so a narrow card still shows its title.
    const int x = kTextLeft;
    const QStringList subtitle = shownSubtitle();
    const int titleHeight = QFontMetrics(titleFont).height();
    const int lineHeight = QFontMetrics(subtitleFont).height();
    // The first subtitle line shares its row with the key hint, so the row takes the taller of the
    // two and both are centred in it. With a line height of 15 and a hint of 23, a two-line
    // subtitle needs 23 + 15 = 38.
    const int firstLineHeight = std::max(lineHeight, shortcutHeight);
    const int subtitleHeight = firstLineHeight + int(subtitle.size() - 1) * lineHeight;
    // Centres title, 4 pixel gap and subtitle as one block. For a card 88 high, a title of 20 and
    // a subtitle of 38, the block starts at (88 - 20 - 4 - 38) / 2 = 13.
    const int top = (height() - titleHeight - 4 - subtitleHeight) / 2;
    const QRectF shortcut(width() - 16 - shortcutWidth, top + titleHeight + 4 + (firstLineHeight - shortcutHeight) / 2.0,
                          shortcutWidth, shortcutHeight);
    p.setBrush(HomeStyle::withAlpha(secondary, 0.15));
    p.drawRoundedRect(shortcut, 4, 4);
    p.setFont(shortcutFont);
    p.setPen(secondary);
    p.drawText(shortcut, Qt::AlignCenter, m_shortcut);
    const int titleRight = width() - 16;
    const int textRight = int(shortcut.left()) - 12;
    p.setFont(titleFont);
    p.setPen(HomeStyle::primary(this));
    const QString title = QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, qMax(0, titleRight - x));
    p.drawText(QRect(x, top, titleRight - x, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (m_badge) {
        const QFont badgeFont = HomeStyle::font(11, QFont::Bold);
        const QString number = QString::number(*m_badge);
        // Measured from the title as drawn, after eliding, so the badge follows the visible text.
        // A title 100 wide puts it at 88 + 100 + 8 = 196.
        const int bx = x + QFontMetrics(titleFont).horizontalAdvance(title) + 8;
        const int bw = HomeStyle::capsuleWidth(badgeFont, number, 6);
        const int bh = QFontMetrics(badgeFont).height() + 4;
        p.setBrush(m_color);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(bx, top + (titleHeight - bh) / 2.0, bw, bh), 10, 10);
        p.setFont(badgeFont);
        p.setPen(Contrast::textOn(m_color));
        p.drawText(QRectF(bx, top + (titleHeight - bh) / 2.0, bw, bh), Qt::AlignCenter, number);
    }
    p.setFont(subtitleFont);
    p.setPen(secondary);
    int lineTop = top + titleHeight + 4;
    for (qsizetype i = 0; i < subtitle.size(); ++i) {
        // Steps down by the same row heights that were summed into subtitleHeight, so the lines
        // fill the centred block exactly.
        const int h = i == 0 ? firstLineHeight : lineHeight;
        p.drawText(QRect(x, lineTop, qMax(0, textRight - x), h), Qt::AlignLeft | Qt::AlignVCenter, subtitle[i]);
        lineTop += h;
    }
}

#include "moc_NavigationCard.cpp"
