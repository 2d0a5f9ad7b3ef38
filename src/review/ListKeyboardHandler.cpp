/*
 * Watches key presses by installing itself as an event filter on the application object, and turns
 * Return, Enter and Tab into callbacks. The monitoring flag records whether the filter is
 * installed, so stopping twice does nothing.
 */
#include "review/ListKeyboardHandler.h"

#include <QCoreApplication>
#include <QKeyEvent>

ListKeyboardHandler::ListKeyboardHandler(QObject *parent) : QObject(parent) {}

ListKeyboardHandler::~ListKeyboardHandler()
{
    stopMonitoring();
}

void ListKeyboardHandler::startMonitoring()
{
    // Removing the earlier filter first keeps it to one installation.
    stopMonitoring();
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        m_monitoring = true;
    }
}

void ListKeyboardHandler::stopMonitoring()
{
    if (!m_monitoring)
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    m_monitoring = false;
}

bool ListKeyboardHandler::eventFilter(QObject *watched, QEvent *event)
{
    // The application's filter sees a key press first, before the widget
    // with the focus (and before Tab moves the focus).
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (onEnter)
            onEnter();
        return true;
    }
    if (key->key() == Qt::Key_Tab) {
        if (onTab)
            onTab();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_ListKeyboardHandler.cpp"
