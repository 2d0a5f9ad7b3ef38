#pragma once

#include <QDate>
#include <QString>

class QDateEdit;
class QDateTimeEdit;
class QWidget;

// The date fields of the sheets' forms: the date in the interface language's
// format (its month names, the year always shown), and a calendar that drops
// down in the window's theme and names months and days in that language.
class DateField
{
public:
    static QDateEdit *create(const QString &objectName, const QString &accessibleName, const QDate &day,
                             QWidget *parent);
    // Dresses a field made elsewhere so, with the time of day after the date
    // when `withTime`.
    static void dress(QDateTimeEdit *edit, bool withTime);
    // Shows the time of day after the date, or the date alone.
    static void showTime(QDateTimeEdit *edit, bool withTime);
};
