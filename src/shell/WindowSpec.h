#pragma once

#include <QSize>
#include <QString>

// What a standard window is built with: its saved-frame name, title, sizes
// and the kind the window manager integration places it as.
struct WindowSpec
{
    enum class Kind { Main, Capture, Tasks, Projects, Lists, Settings, Welcome, Universal };

    QString autosaveName;
    QString title;
    QSize contentSize;
    QSize minimumSize;
    Kind kind = Kind::Main;

    static WindowSpec main();
    static WindowSpec settings();
    static WindowSpec welcome();
    static WindowSpec inbox();
    static WindowSpec capture();
    static WindowSpec universal();
    static WindowSpec projects();
    static WindowSpec tasks();
    static WindowSpec focus();
    static WindowSpec today();
};
