#include "shell/TarselWindow.h"

#include <QCloseEvent>
#include <QEvent>

TarselWindow::TarselWindow(const QString &autosaveName, QWidget *parent)
    : QMainWindow(parent)
    , m_autosaveName(autosaveName)
{
    setObjectName(autosaveName);
}

void TarselWindow::setRootView(QWidget *rootView, QWidget *wrapper)
{
    m_rootView = rootView;
    m_leastSize = minimumSize();
    setCentralWidget(wrapper);
    fitMinimumToContent();
}

void TarselWindow::fitMinimumToContent()
{
    if (!m_rootView)
        return;
    // A window of fixed size is sized to its content where it is built.
    if (minimumSize() == maximumSize())
        return;
    const QSize least = m_leastSize.expandedTo(minimumSizeHint());
    if (least != minimumSize())
        setMinimumSize(least);
}

bool TarselWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // A change below (another page, a font scale) asks the window to lay
    // its content out again: the minimum follows what the content needs.
    if (event->type() == QEvent::LayoutRequest)
        fitMinimumToContent();
    return handled;
}

void TarselWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (isVisible())
        Q_EMIT frameChanged(this);
}

void TarselWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible())
        Q_EMIT frameChanged(this);
}

void TarselWindow::closeEvent(QCloseEvent *event)
{
    if (isVisible())
        Q_EMIT willClose(this);
    QMainWindow::closeEvent(event);
}

#include "moc_TarselWindow.cpp"
