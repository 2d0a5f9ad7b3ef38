#pragma once

#include <QDate>
#include <QString>

class QDateEdit;
class QWidget;

// The date field of the sheets' forms: the date in the interface language's
// format (its month names, the year always shown), and a calendar that drops
// down in the window's theme.
class DateField
{
public:
    static QDateEdit *create(const QString &objectName, const QString &accessibleName, const QDate &day,
                             QWidget *parent);
};
