/*
 * Draws one tab by hand in one of three styles and lets it be dragged onto another. sizeHint()
 * reserves the space that paintEvent() then fills, so the pixel offsets in the two must be changed
 * together. A press records its position, a long enough move starts a drag carrying the tab's id,
 * and the tab under the drop checks the source and emits tabDropped(). The button does not reorder
 * anything itself; whoever is connected to that signal does.
 */
#include "home/NavigationTabButton.h"

#include "home/HomeStyle.h"
#include "home/NavigationBadges.h"
#include "kit/Contrast.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>

namespace {
// Only the compact style changes weight with selection. The return after the switch covers a value
// outside the enum.
QFont tabTitleFont(NavigationTabButton::Style style, bool selected)
{
    switch (style) {
    case NavigationTabButton::Style::Top:
        return HomeStyle::font(12, QFont::Medium);
    case NavigationTabButton::Style::Bottom:
        return HomeStyle::font(10);
    case NavigationTabButton::Style::Compact:
        return HomeStyle::font(12, selected ? QFont::DemiBold : QFont::Normal);
    }
    return HomeStyle::font(12);
}
} // namespace

NavigationTabButton::NavigationTabButton(NavigationItem item, Style style, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
    , m_style(style)
{
    setObjectName(QStringLiteral("tab:") + Navigation::id(item));
    setText(Navigation::title(item));
    setAccessibleName(text());
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key, so a click does not leave the focus ring on the tab.
    setFocusPolicy(Qt::TabFocus);
}

void NavigationTabButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void NavigationTabButton::setBadge(std::optional<qint64> badge)
{
    m_badge = badge;
    // Only a count that is not known gets a tooltip; any other badge, or none, clears it.
    setToolTip(badge == NavigationBadges::notKnown ? NavigationBadges::spokenText(badge) : QString());
    // In the top style the badge is part of the width hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize NavigationTabButton::sizeHint() const
{
    // Measured in the selected font, which is the bolder one in the compact style, so selecting a
    // tab neither resizes it nor cuts its title.
    const QFontMetrics title(tabTitleFont(m_style, true));
    switch (m_style) {
    case Style::Top: {
        // Left margin, symbol, gap, title, right margin: a 40 px title gives 82. A 20 px badge
        // capsule adds itself and a 6 px gap, giving 108.
        int width = 12 + 12 + 6 + title.horizontalAdvance(text()) + 12;
        const QString badge = NavigationBadges::text(m_badge);
        if (!badge.isEmpty())
            width += 6 + HomeStyle::capsuleWidth(HomeStyle::font(10, QFont::Bold), badge, 5);
        return QSize(width, qMax(12, title.height()) + 12);
    }
    case Style::Bottom:
        // The height mirrors the painting: symbol from 4 to 24, title from 28 down. Short titles
        // still get 44 px of width.
        return QSize(qMax(44, title.horizontalAdvance(text()) + 8), 20 + 4 + title.height() + 4);
    case Style::Compact:
        return QSize(10 + title.horizontalAdvance(text()) + 10, title.height() + 12);
    }
    return QSize(80, 28);
}

void NavigationTabButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = HomeStyle::accent(this);
    const QColor foreground = m_selected ? (m_style == Style::Bottom ? accent : HomeStyle::primary(this))
                                         : HomeStyle::secondary(this);
    const QFont font = tabTitleFont(m_style, m_selected);
    // The bottom style shows selection by the foreground colour alone; the others get a tint,
    // weaker for hover than for selection.
    if (m_style != Style::Bottom && (m_selected || underMouse())) {
        p.setPen(Qt::NoPen);
        p.setBrush(HomeStyle::withAlpha(accent, m_selected ? 0.15 : 0.06));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    if (hasFocus()) {
        p.setPen(QPen(HomeStyle::withAlpha(accent, 0.7), 1));
        p.setBrush(Qt::NoBrush);
        // The half pixel inset puts the 1 px line on whole pixels and keeps it inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    p.setFont(font);
    p.setPen(foreground);
    const QString badge = NavigationBadges::text(m_badge);
    const QColor badgeColor = NavigationBadges::fill(m_item, m_badge, accent, HomeStyle::secondary(this));
    switch (m_style) {
    case Style::Top: {
        int x = 12;
        p.drawPixmap(x, height() / 2 - 6, HomeStyle::symbol(Navigation::icon(m_item), foreground, 12, this));
        // Past the 12 px symbol and its 6 px gap, as counted in sizeHint().
        x += 18;
        const int titleWidth = QFontMetrics(font).horizontalAdvance(text());
        p.drawText(QRect(x, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += titleWidth + 6;
        if (!badge.isEmpty()) {
            const QFont badgeFont = HomeStyle::font(10, QFont::Bold);
            const int w = HomeStyle::capsuleWidth(badgeFont, badge, 5);
            const int h = QFontMetrics(badgeFont).height() + 2;
            HomeStyle::drawCapsule(p, QRectF(x, height() / 2.0 - h / 2.0, w, h), badgeColor, Contrast::textOn(badgeColor), badgeFont, badge);
        }
        break;
    }
    case Style::Bottom: {
        const int iconX = width() / 2 - 10;
        p.drawPixmap(iconX, 4, HomeStyle::symbol(Navigation::icon(m_item), foreground, 20, this));
        p.drawText(QRect(0, 28, width(), height() - 28), Qt::AlignHCenter | Qt::AlignTop, text());
        if (!badge.isEmpty()) {
            const QFont badgeFont = HomeStyle::font(9, QFont::Bold, false);
            const int w = HomeStyle::capsuleWidth(badgeFont, badge, 4);
            const int h = QFontMetrics(badgeFont).height() + 2;
            // The capsule is centred 8 px right of the symbol's right edge, whatever its width. In
            // a 100 px tab the symbol spans 40 to 60, so a 16 px capsule starts at 60 and is
            // centred on 68.
            HomeStyle::drawCapsule(p, QRectF(iconX + 20 - w / 2.0 + 8, 0, w, h), badgeColor, Contrast::textOn(badgeColor), badgeFont, badge);
        }
        break;
    }
    case Style::Compact:
        p.drawText(rect(), Qt::AlignCenter, text());
        break;
    }
}

void NavigationTabButton::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void NavigationTabButton::mouseMoveEvent(QMouseEvent *event)
{
    // Below the platform's drag distance the move stays part of a click. The distance is
    // horizontal plus vertical: 6 right and 5 down count as 11.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    // Releases the pressed look and keeps the gesture from also ending as a click.
    setDown(false);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(mimeType), Navigation::id(m_item).toUtf8());
    // This button becomes the source that the target tab checks in acceptsDropFrom(). The drag
    // takes ownership of the mime data.
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    // Returns once the drag has ended. The result is not needed, since the target tab reports the
    // drop.
    drag->exec(Qt::MoveAction);
}

bool NavigationTabButton::acceptsDropFrom(const QObject *source, const QMimeData *mime) const
{
    // The source is null for a drag from another application, and the cast gives null for any
    // other kind of object; both are refused.
    const auto *tab = qobject_cast<const NavigationTabButton *>(source);
    return tab && mime && tab != this && tab->item() != m_item && tab->window() == window()
        && mime->hasFormat(QString::fromLatin1(mimeType));
}

bool NavigationTabButton::dropFrom(const QObject *source, const QMimeData *mime)
{
    if (!acceptsDropFrom(source, mime))
        return false;
    // The moved tab's id is read from the mime data, not from the source object.
    Q_EMIT tabDropped(QString::fromUtf8(mime->data(QString::fromLatin1(mimeType))), Navigation::id(m_item));
    return true;
}

void NavigationTabButton::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDropFrom(event->source(), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void NavigationTabButton::dragMoveEvent(QDragMoveEvent *event)
{
    // Same test as on entering, repeated for each move over the tab.
    if (acceptsDropFrom(event->source(), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void NavigationTabButton::dropEvent(QDropEvent *event)
{
    if (dropFrom(event->source(), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

#include "moc_NavigationTabButton.cpp"
