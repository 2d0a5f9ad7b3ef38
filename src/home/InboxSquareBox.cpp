/*
 * Paints one tile from its optional count and turns mouse presses into either a click or a drag. A
 * press records where it began; a move far enough from there starts a drag that carries the tile's
 * source id as mime data. The tile under the pointer checks where the drag came from, on entering
 * and again on the drop, and then emits tileDropped with both ids. No tile changes the order
 * itself: that is left to whoever listens to the signal.
 */
#include "home/InboxSquareBox.h"

#include "base/L.h"
#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/ThemeAwareView.h"
#include "kit/Theme.h"
#include "kit/NamedColor.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>

InboxSquareBox::InboxSquareBox(const QString &sourceId, const QString &icon, const QString &name, std::optional<qint64> count,
                               QWidget *parent)
    : QAbstractButton(parent)
    , m_sourceId(sourceId)
    , m_icon(icon)
    , m_name(name)
    , m_count(count)
{
    setObjectName(QStringLiteral("inboxSquare:") + sourceId);
    if (count) {
        setAccessibleName(QStringLiteral("%1 %2").arg(name).arg(*count));
    } else {
        // A source that could not be read shows a dash, never a 0.
        setAccessibleName(name + QStringLiteral(", ") + L::Lists::countNotLoaded());
        setToolTip(L::Lists::countNotLoaded());
    }
    setCursor(Qt::PointingHandCursor);
    setAcceptDrops(true);
}

QString InboxSquareBox::countText() const
{
    // Measured by sizeHint and drawn by paintEvent, so the dash gets its room like a number.
    return m_count ? QString::number(*m_count) : QStringLiteral("–");
}

QSize InboxSquareBox::sizeHint() const
{
    const int countWidth = QFontMetrics(HomeStyle::font(22, QFont::Bold, false)).horizontalAdvance(countText());
    const int nameWidth = QFontMetrics(HomeStyle::font(12)).horizontalAdvance(m_name);
    const int height = QFontMetrics(HomeStyle::font(22, QFont::Bold, false)).height() + 2
        + QFontMetrics(HomeStyle::font(12)).height();
    // Left margin 14, symbol 16, gap 8, the wider text, right margin 14 and 2 to spare: texts 10
    // and 60 wide give 114. The 24 added to the height is the 12 above and below in paintEvent;
    // the two must change together.
    return QSize(14 + 16 + 8 + qMax(countWidth, nameWidth) + 14 + 2, height + 24);
}

void InboxSquareBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_dragging)
        p.setOpacity(0.5);
    const bool empty = isEmpty();
    // The inset of 1 leaves room for the hovered tile to grow by half a pixel without being cut
    // off at the widget's edge.
    QRectF tile = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_hovered) {
        // Slightly larger while the pointer is over it.
        tile = tile.adjusted(-0.5, -0.5, 0.5, 0.5);
    }
    p.setPen(Qt::NoPen);
    // The missing count has to be tested first: isEmpty() is false for it too, so it would
    // otherwise turn orange. No count gives grey, 0 gives the green tint, 3 gives orange.
    const QColor fill = !m_count ? HomeStyle::withAlpha(HomeStyle::secondary(this), 0.15)
                        : empty  ? HomeStyle::withAlpha(NamedColor::green(), 0.15)
                                 : NamedColor::orange();
    p.setBrush(fill);
    p.drawRoundedRect(tile, 10, 10);
    // One ring serves both states, and hover wins over focus. The pen is 2 wide and centred on its
    // path, so the inset of 1 keeps it within the tile.
    if (m_hovered || hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(m_hovered ? HomeStyle::withAlpha(Qt::white, 0.3) : HomeStyle::accent(this), 2));
        p.drawRoundedRect(tile.adjusted(1, 1, -1, -1), 10, 10);
    }
    const QColor window = ThemeAwareView::themeFor(this).background();
    // The grey and green fills are translucent, so their text colour is chosen against the fill
    // laid over the window's background.
    const QColor strong = !m_count ? Contrast::readable(HomeStyle::primary(this), Contrast::over(fill, window))
                          : empty  ? Contrast::readable(NamedColor::green(), Contrast::over(fill, window))
                                   : Contrast::textOn(NamedColor::orange());
    const QRect inner = rect().adjusted(14, 12, -14, -12);
    p.drawPixmap(inner.left(), inner.center().y() - 8, HomeStyle::symbol(m_icon, strong, 16, this));
    const QFont countFont = HomeStyle::font(22, QFont::Bold, false);
    const QFont nameFont = HomeStyle::font(12);
    const int x = inner.left() + 24;
    const int countHeight = QFontMetrics(countFont).height();
    p.setFont(countFont);
    p.setPen(strong);
    // QRect::right() is left plus width minus 1, hence the + 1: with inner at 14 and 100 wide, x
    // is 38 and the width 113 - 38 + 1 = 76.
    p.drawText(QRect(x, inner.top(), inner.right() - x + 1, countHeight), Qt::AlignLeft | Qt::AlignVCenter,
               countText());
    p.setFont(nameFont);
    // The source's name in grey on the grey or green tint, darkened (or
    // lightened) where the tint leaves it too faint.
    p.setPen(empty || !m_count ? Contrast::readable(HomeStyle::secondary(this), Contrast::over(fill, window)) : strong);
    p.drawText(QRect(x, inner.top() + countHeight + 2, inner.right() - x + 1, inner.bottom() - inner.top() - countHeight),
               Qt::AlignLeft | Qt::AlignTop, m_name);
}

void InboxSquareBox::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void InboxSquareBox::mouseMoveEvent(QMouseEvent *event)
{
    // With a drag distance of 10, a move of 6 across and 3 down counts 9 and stays a click; 6 and
    // 4 starts the drag.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    // Raises the button, so a release after the drag does not count as a click.
    setDown(false);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(mimeType), m_sourceId.toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Grabbed before m_dragging is set, so the picture under the pointer is opaque while the tile
    // left behind is drawn at half strength.
    drag->setPixmap(grab());
    m_dragging = true;
    update();
    // Returns only when the drag has ended, by a drop or by being cancelled.
    drag->exec(Qt::MoveAction);
    m_dragging = false;
    // The pointer may have left during the drag without a leave event, so the hover look is
    // cleared here.
    m_hovered = false;
    update();
}

void InboxSquareBox::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void InboxSquareBox::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool InboxSquareBox::acceptsDropFrom(const QObject *source, const QMimeData *mime) const
{
    // The source is null for a drag from another application; the cast then gives null and the
    // drop is refused.
    const auto *tile = qobject_cast<const InboxSquareBox *>(source);
    return tile && mime && tile != this && tile->window() == window()
        && mime->hasFormat(QString::fromLatin1(mimeType));
}

bool InboxSquareBox::dropFrom(const QObject *source, const QMimeData *mime)
{
    if (!acceptsDropFrom(source, mime))
        return false;
    Q_EMIT tileDropped(QString::fromUtf8(mime->data(QString::fromLatin1(mimeType))), m_sourceId);
    return true;
}

void InboxSquareBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDropFrom(event->source(), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void InboxSquareBox::dropEvent(QDropEvent *event)
{
    if (dropFrom(event->source(), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

#include "moc_InboxSquareBox.cpp"
