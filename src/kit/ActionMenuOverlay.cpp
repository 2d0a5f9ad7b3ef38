#include "kit/ActionMenuOverlay.h"

#include "kit/ActionMenuController.h"
#include "kit/GTDActionMenuView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

ActionMenuOverlay::ActionMenuOverlay(QWidget *screen, ActionMenuController *controller)
    : QWidget(screen)
    , m_controller(controller ? controller : &ActionMenuController::shared())
{
    setObjectName(QStringLiteral("actionMenuOverlay"));
    setAccessibleName(QStringLiteral("action menu backdrop"));
    setFocusPolicy(Qt::NoFocus);
    m_menu = new GTDActionMenuView(m_controller, this);
    screen->installEventFilter(this);
    connect(m_controller, &ActionMenuController::changed, this, &ActionMenuOverlay::follow);
    hide();
    follow();
}

void ActionMenuOverlay::follow()
{
    const bool showing = m_controller && m_controller->isShowing();
    if (showing) {
        // A fresh menu (first row highlighted) each time it comes up or its
        // content changes.
        m_menu->rebuild();
        setGeometry(parentWidget()->rect());
        place();
        show();
        raise();
    } else {
        hide();
    }
}

void ActionMenuOverlay::place()
{
    m_menu->adjustSize();
    const QSize size = m_menu->sizeHint().expandedTo(m_menu->minimumSize());
    m_menu->resize(GTDActionMenuView::menuWidth, size.height());
    m_menu->move((width() - m_menu->width()) / 2, (height() - m_menu->height()) / 2);
}

bool ActionMenuOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void ActionMenuOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 77));
}

void ActionMenuOverlay::mousePressEvent(QMouseEvent *event)
{
    if (!m_menu->geometry().contains(event->position().toPoint()) && m_controller)
        m_controller->setShowing(false);
    event->accept();
}

#include "moc_ActionMenuOverlay.cpp"
