/*
 * Drag events switch m_targeted through setTargeted, and that flag picks both the icon in restyle
 * and the outline in paintEvent. A drop clears the flag, is turned into a payload and goes out
 * through the dropped signal. The text line is separate from this: showMessage and showIdle share
 * one timer, so at most one return to the idle text is pending.
 */
#include "references/ReferenceDropZone.h"

#include "kit/FontScaleManager.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

ReferenceDropZone::ReferenceDropZone(const QString &idleMessage, QWidget *parent)
    : QFrame(parent)
    , m_idleMessage(idleMessage)
{
    setObjectName(QStringLiteral("referenceDropZone"));
    setAccessibleName(idleMessage);
    setAcceptDrops(true);
    setMinimumHeight(70);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_message = new QLabel(idleMessage, this);
    m_message->setObjectName(QStringLiteral("dropZoneMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_icon);
    layout->addWidget(m_message);
    layout->addStretch(1);
    m_reset = new QTimer(this);
    m_reset->setSingleShot(true);
    connect(m_reset, &QTimer::timeout, this, &ReferenceDropZone::showIdle);
    // The glyph and font sizes are computed from the scale only inside restyle, so a scale change
    // has to run it again.
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &ReferenceDropZone::restyle);
    restyle();
}

QString ReferenceDropZone::message() const
{
    return m_message->text();
}

void ReferenceDropZone::showMessage(const QString &text, int resetAfterMs)
{
    m_reset->stop();
    m_message->setText(text);
    if (resetAfterMs > 0)
        m_reset->start(resetAfterMs);
}

void ReferenceDropZone::showIdle()
{
    m_reset->stop();
    m_message->setText(m_idleMessage);
}

// The icon is a pixmap and is swapped by restyle, while the outline is painted, so a change needs
// update() too. Calls that change nothing return early and cause no repaint.
void ReferenceDropZone::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    restyle();
    update();
}

void ReferenceDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends the later move and drop events only to a widget that accepted the enter event.
    event->acceptProposedAction();
    setTargeted(true);
}

void ReferenceDropZone::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void ReferenceDropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    QFrame::dragLeaveEvent(event);
    setTargeted(false);
}

void ReferenceDropZone::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here as well.
    setTargeted(false);
    // The MIME data is available only while the event is handled, so the payload is built before
    // anything is passed on.
    const DropPayload payload = DropPayload::fromMimeData(event->mimeData());
    event->acceptProposedAction();
    Q_EMIT dropped(payload);
}

void ReferenceDropZone::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void ReferenceDropZone::restyle()
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    const int glyph = qRound(FontScaleManager::shared().scaled(22));
    const qreal ratio = devicePixelRatioF();
    // Drawn for the current device pixel ratio at a whole pixel size: a scaled glyph of 27.5
    // becomes 28.
    QPixmap icon = m_targeted
                       ? SymbolIcon::pixmap(QStringLiteral("arrow.down.circle.fill"), theme.accent(), glyph, ratio)
                       : SymbolIcon::pixmap(QStringLiteral("arrow.down.doc"), theme.textSecondary(), glyph, ratio);
    m_icon->setPixmap(icon);
    QFont font = m_message->font();
    font.setPixelSize(qRound(FontScaleManager::shared().scaled(11)));
    m_message->setFont(font);
    QPalette p = m_message->palette();
    p.setColor(QPalette::WindowText, theme.textSecondary());
    m_message->setPalette(p);
}

void ReferenceDropZone::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the 2 px outline reaches 1 px beyond the box. The 1.5 px
    // inset keeps it half a pixel inside the widget, where it is not clipped.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    if (m_targeted) {
        // The colour is a copy, so thinning it to a tenth leaves the accent of the outline as it
        // is.
        QColor fill = theme.accent();
        fill.setAlphaF(0.1);
        painter.fillPath(path, fill);
        painter.setPen(QPen(theme.accent(), 2));
    } else {
        QColor line = theme.textSecondary();
        line.setAlphaF(0.3);
        QPen pen(line, 1);
        // Dash lengths are measured in pen widths: at width 1 this is 5 px of line and 3 px of
        // gap, and a wider pen would stretch both.
        pen.setDashPattern({5, 3});
        painter.setPen(pen);
    }
    painter.drawPath(path);
}

#include "moc_ReferenceDropZone.cpp"
