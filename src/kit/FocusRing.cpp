/*
 * Watches the FocusIn events of the whole application and moves a single QFocusFrame to the widget
 * that got the focus, or detaches it. The reason carried by the event decides which. The filter
 * never consumes an event, so each one still reaches its widget.
 */
#include "kit/FocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QWidget>

namespace {
// Becomes null by itself when the application deletes the filter, after which install can run
// again.
QPointer<FocusRing> installed;
// The property that leaves a widget without a ring.
constexpr const char *kLeftOut = "focusRingLeftOut";
} // namespace

FocusRing::FocusRing(QObject *parent)
    : QObject(parent)
{
}

void FocusRing::install()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    installed = new FocusRing(app);
    app->installEventFilter(installed);
}

QWidget *FocusRing::ringedWidget()
{
    if (!installed || !installed->m_frame || !installed->m_frame->isVisible())
        return nullptr;
    return installed->m_frame->widget();
}

void FocusRing::leaveOut(QWidget *widget)
{
    widget->setProperty(kLeftOut, true);
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->property(kLeftOut).toBool()) {
        // Without this the ring would stay on the widget that had the focus before.
        clear();
        return false;
    }
    switch (static_cast<QFocusEvent *>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        ring(widget);
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // Back in its window or from a menu: the ring stays where it was.
        if (!m_frame || m_frame->widget() != widget)
            clear();
        break;
    default:
        clear();
        break;
    }
    return false;
}

void FocusRing::ring(QWidget *widget)
{
    // A window has no parent to draw the ring in.
    if (widget->isWindow() || !widget->parentWidget()) {
        clear();
        return;
    }
    // The frame sits in the widget tree and may be deleted with it; the QPointer then reads null
    // and a new frame is made.
    if (!m_frame)
        m_frame = new QFocusFrame(widget);
    m_frame->setWidget(widget);
    m_frame->show();
}

void FocusRing::clear()
{
    if (m_frame)
        m_frame->setWidget(nullptr);
}

#include "moc_FocusRing.cpp"
