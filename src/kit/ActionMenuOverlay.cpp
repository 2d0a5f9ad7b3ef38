#include "kit/ActionMenuOverlay.h"

#include "kit/ActionMenuController.h"
#include "kit/GTDActionMenuView.h"

#include <QApplication>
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
    // The keys moved to another control of this window while the menu is up
    // (a click beside the dimmed screen): the menu goes, so it is never on
    // screen without the keys.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now != m_menu && now->window() == window() && isVisible() && m_controller
            && m_controller->isShowing())
            m_controller->setShowing(false);
    });
    hide();
    follow();
}

void ActionMenuOverlay::follow()
{
    bool showing = m_controller && m_controller->isShowing();
    // The menu belongs to the screen whose keys opened it: a screen in
    // another window than the one with the focus stays as it is.
    const QWidget *focus = QApplication::focusWidget();
    if (showing && !isVisible() && focus && focus->window() != window())
        showing = false;
    if (showing) {
        // A fresh menu (first row highlighted) each time it comes up or its
        // content changes.
        if (!isVisible()) {
            QWidget *current = QApplication::focusWidget();
            m_returnFocus = current && current != m_menu ? current : nullptr;
        }
        m_menu->rebuild();
        setGeometry(parentWidget()->rect());
        place();
        show();
        raise();
        // The menu takes the keys while it is up.
        m_menu->setFocus(Qt::PopupFocusReason);
    } else if (isVisible()) {
        const bool hadKeys = m_menu->hasFocus();
        hide();
        if (hadKeys && m_returnFocus)
            m_returnFocus->setFocus(Qt::PopupFocusReason);
        m_returnFocus = nullptr;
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
    // Hidden with its screen (another page, a closed window): the menu goes
    // too, so nothing stays dimmed when the screen comes back.
    if (watched == parentWidget() && event->type() == QEvent::Hide && isVisible() && m_controller)
        m_controller->setShowing(false);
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
