/*
 * Implements a tab button that is both source and target of a drag, and paints itself. A press
 * stores its position, a move far enough from it puts the tab in the subclass's slot and starts
 * the drag, and an accepted drop takes the tab out of that slot. The MIME format only serves to
 * recognise the drag; the key it carries is not read back here.
 */
#include "kit/DraggableTabButton.h"

#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

DraggableTabButton::DraggableTabButton(const QString &key, const QString &title, const char *mimeType, Look look,
                                       QWidget *parent)
    : QToolButton(parent)
    , m_key(key)
    , m_mimeType(mimeType)
    , m_look(look)
{
    setText(title);
    setAccessibleName(title);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAcceptDrops(true);
    setFont(TextStyle::scaled(look.pointSize));
    setMinimumHeight(30);
    // Tabs share a narrow window's width and elide their titles.
    setMinimumWidth(48);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DraggableTabButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

bool DraggableTabButton::acceptDrop()
{
    if (!slotHoldsTab())
        return false;
    takeFromSlot();
    return true;
}

bool DraggableTabButton::isOwnDrag(const QDropEvent *event) const
{
    // Qt gives no source for a drag from another process, so a foreign drag is refused even if it
    // offers the same format.
    return event->source() && event->mimeData()->hasFormat(QString::fromLatin1(m_mimeType));
}

void DraggableTabButton::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void DraggableTabButton::mouseMoveEvent(QMouseEvent *event)
{
    // Until the pointer has travelled the start distance this stays an ordinary button press. The
    // distance is horizontal plus vertical: 6 right and 5 down count as 11.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    // The drag swallows the mouse release, so the pressed look is undone by hand.
    setDown(false);
    // The slot must be filled before exec, which runs its own event loop: the tabs under the
    // pointer check the slot while the drag is still under way.
    putInSlot();
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(m_mimeType), m_key.toUtf8());
    mime->setText(m_key);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void DraggableTabButton::dragEnterEvent(QDragEnterEvent *event)
{
    if (isOwnDrag(event) && slotHoldsTab()) {
        m_dragTarget = true;
        update();
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DraggableTabButton::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragTarget = false;
    update();
    QToolButton::dragLeaveEvent(event);
}

void DraggableTabButton::dropEvent(QDropEvent *event)
{
    // A drop arrives in place of a leave event, so the mark has to be removed here too.
    m_dragTarget = false;
    update();
    if (isOwnDrag(event) && acceptDrop())
        event->acceptProposedAction();
    else
        event->ignore();
}

QSize DraggableTabButton::sizeHint() const
{
    // Measured in the selected weight even while unselected, so selecting a tab leaves its hint
    // unchanged. A title 50 wide gives 12 + 12 + 4 + 50 + 2 = 80.
    const QFont f = TextStyle::scaled(m_look.pointSize, m_look.mediumWhenSelected ? QFont::Medium : QFont::Normal);
    const int glyph = 12;
    // The room paintEvent leaves around the glyph and the title.
    const int width = 12 + glyph + 4 + QFontMetrics(f).horizontalAdvance(text()) + 2;
    return {std::max(width, minimumWidth()), std::max(QToolButton::sizeHint().height(), minimumHeight())};
}

void DraggableTabButton::paintEvent(QPaintEvent *)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The selected tab in the theme's selection colour, like every list.
    const QColor orange = theme.accent();
    if (m_selected) {
        QColor fill = orange;
        fill.setAlphaF(0.15);
        QColor border = orange;
        border.setAlphaF(0.3);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 6, 6);
    } else if (underMouse()) {
        QColor hover = theme.textSecondary();
        hover.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawRoundedRect(r, 6, 6);
    }
    if (m_dragTarget) {
        p.setPen(QPen(orange, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }
    QColor tint = orange;
    tint.setAlphaF(0.15);
    // A selected title lies on the tinted fill, so its contrast is judged against the accent at
    // 15% over the background, not against the plain background.
    const QColor color =
        m_selected ? Contrast::readable(orange, Contrast::over(tint, theme.background())) : theme.textSecondary();
    const QFont f = TextStyle::scaled(m_look.pointSize,
                                      m_selected && m_look.mediumWhenSelected ? QFont::Medium : QFont::Normal);
    const QFontMetrics fm(f);
    const int glyph = 12;
    // A tab narrower than its title shows it elided, whole in its tooltip.
    const int room = std::max(0, width() - 12 - glyph - 4);
    const QString shown = fm.elidedText(text(), Qt::ElideRight, room);
    setToolTip(shown == text() ? QString() : text());
    const int w = glyph + 4 + fm.horizontalAdvance(shown);
    // Centres glyph and title but keeps at least 6 from the left edge. At width 100 with a title
    // 50 wide, w is 66 and x is 17; at the minimum width 48 the title has room for 20, and when it
    // fills that, w is 36 and x is 6.
    const int x = std::max(6, (width() - w) / 2);
    p.drawPixmap(QRect(x, height() / 2 - glyph / 2, glyph, glyph), symbol(color, glyph));
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(x + glyph + 4, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

#include "moc_DraggableTabButton.cpp"
