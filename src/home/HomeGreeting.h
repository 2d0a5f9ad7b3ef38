#pragma once

#include <QString>

// The greeting by the hour of the day, shared by the home page and the
// welcome window.
class HomeGreeting
{
public:
    // 5-11 morning, 12-16 afternoon, 17-21 evening, else "Working late?".
    static QString key(int hour);
    static QString text(int hour);
    static QString now();
};
