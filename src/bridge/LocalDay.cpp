/*
 * Leaves finding a day's first valid instant to Qt.
 */
#include "bridge/LocalDay.h"

QDateTime LocalDay::start(const QDate &date)
{
    return date.startOfDay(Qt::LocalTime);
}
