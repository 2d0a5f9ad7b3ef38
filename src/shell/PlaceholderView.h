#pragma once

#include <QLabel>
#include <QString>

// Stands in for a screen that a later part of the application provides:
// shows the screen's name in the middle of the window. The object name is
// the screen's name, so the window's content can be recognised.
class PlaceholderView : public QLabel
{
    Q_OBJECT
public:
    explicit PlaceholderView(const QString &viewName, QWidget *parent = nullptr);
};
