#include "kit/DateField.h"

#include "base/DateText.h"
#include "kit/ThemedCalendar.h"

#include <QDateEdit>

QDateEdit *DateField::create(const QString &objectName, const QString &accessibleName, const QDate &day,
                             QWidget *parent)
{
    auto *edit = new QDateEdit(day, parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    edit->setLocale(DateText::locale());
    edit->setDisplayFormat(DateText::dateFormat());
    edit->setCalendarPopup(true);
    ThemedCalendar::apply(edit->calendarWidget());
    return edit;
}
