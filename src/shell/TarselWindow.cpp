#include "shell/TarselWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// The minimum width a scroll area had of its own, before the window raised it.
constexpr char kOwnMinimumWidth[] = "tarselOwnMinimumWidth";
} // namespace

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
    fitScrollAreasToContent();
    const QSize least = m_leastSize.expandedTo(minimumSizeHint());
    if (least != minimumSize())
        setMinimumSize(least);
}

void TarselWindow::fitScrollAreasToContent()
{
    // A scroll area that scrolls only down gives what it holds its own width
    // and cuts the rest off at its right edge: it keeps at least the width
    // its content needs, with room for its frame and its vertical scroll bar.
    // The window hears when that content asks for another layout, since the
    // scroll area does not pass the request on.
    // A strip with neither scroll bar (a row of tabs that the code scrolls
    // sideways and lists under its "»" button) scrolls no way down: it
    // keeps no width of its content.
    for (QScrollArea *area : findChildren<QScrollArea *>()) {
        QWidget *content = area->widget();
        if (!content || !area->widgetResizable() || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
            || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        if (!area->property(kOwnMinimumWidth).isValid()) {
            area->setProperty(kOwnMinimumWidth, area->minimumWidth());
            content->installEventFilter(this);
        }
        const int bar = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                            ? 0
                            : area->verticalScrollBar()->sizeHint().width();
        const int needed =
            std::max(content->minimumSizeHint().width(), content->minimumWidth()) + bar + 2 * area->frameWidth();
        const int least = std::max(area->property(kOwnMinimumWidth).toInt(), needed);
        if (area->minimumWidth() == least)
            continue;
        area->setMinimumWidth(least);
        // The layouts above take the new width at once, not one event loop
        // round per level, so the window's minimum follows in this call.
        for (QWidget *above = area->parentWidget(); above; above = above->parentWidget()) {
            if (above->layout())
                above->layout()->invalidate();
            if (above == this)
                break;
        }
    }
}

bool TarselWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        fitMinimumToContent();
    return QMainWindow::eventFilter(watched, event);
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
