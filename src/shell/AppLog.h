#pragma once

class QString;

// The application delegate's lines of the application's log: the launch
// steps and the windows it opens, at Info level in the app category.
class AppLog
{
public:
    // One line of the application's log.
    static void console(const QString &message);
};
