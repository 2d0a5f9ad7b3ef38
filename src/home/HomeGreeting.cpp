/*
 * Picks a greeting key from the hour and looks up its text; now does so for the local time.
 */
#include "home/HomeGreeting.h"

#include "base/L.h"

#include <QTime>

QString HomeGreeting::key(int hour)
{
    if (hour >= 5 && hour <= 11)
        return QStringLiteral("welcome.greeting.morning");
    if (hour >= 12 && hour <= 16)
        return QStringLiteral("welcome.greeting.afternoon");
    if (hour >= 17 && hour <= 21)
        return QStringLiteral("welcome.greeting.evening");
    // Hours 22, 23 and 0 to 4 end up here.
    return QStringLiteral("welcome.greeting.late");
}

QString HomeGreeting::text(int hour)
{
    return L::text(key(hour));
}

QString HomeGreeting::now()
{
    return text(QTime::currentTime().hour());
}
