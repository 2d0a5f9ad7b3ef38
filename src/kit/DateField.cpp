/*
 * Sets up date edits: create makes one and passes it to dress, which also takes existing fields
 * and leaves the format to showTime.
 */
#include "kit/DateField.h"

#include "base/DateText.h"
#include "kit/ThemedCalendar.h"

#include <QCalendarWidget>
#include <QDateEdit>

QDateEdit *DateField::create(const QString &objectName, const QString &accessibleName, const QDate &day,
                             QWidget *parent)
{
    auto *edit = new QDateEdit(day, parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    dress(edit, false);
    return edit;
}

void DateField::dress(QDateTimeEdit *edit, bool withTime)
{
    edit->setLocale(DateText::locale());
    showTime(edit, withTime);
    // Must come before calendarWidget(), which returns null while the popup is off.
    edit->setCalendarPopup(true);
    // A calendar that already holds a ThemedCalendar is left alone, so a field can be dressed
    // again.
    if (!edit->calendarWidget()->findChild<ThemedCalendar *>())
        ThemedCalendar::apply(edit->calendarWidget());
}

void DateField::showTime(QDateTimeEdit *edit, bool withTime)
{
    const QString date = DateText::dateFormat();
    edit->setDisplayFormat(withTime ? date + QStringLiteral(" HH:mm") : date);
}
