#pragma once

#include <QDate>
#include <QDateTime>

// Where a local calendar day begins: its first instant, which is not 00:00
// where the clock jumps forward at midnight (America/Santiago, for one).
class LocalDay
{
public:
    static QDateTime start(const QDate &date);
};
