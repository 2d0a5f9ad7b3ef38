#pragma once

#include <QObject>

class QCalendarWidget;

// Dresses a QCalendarWidget in the theme of the window it is in: the month
// bar on the window's colours with the kit's chevrons instead of the style's
// arrows, the days in the theme's text colour (weekends included), the chosen
// day in the accent, month and day names in the interface language. It
// follows theme changes by itself.
class ThemedCalendar : public QObject
{
    Q_OBJECT
public:
    // Themes `calendar` now and whenever its palette changes; the helper is
    // a child of the calendar.
    static void apply(QCalendarWidget *calendar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ThemedCalendar(QCalendarWidget *calendar);
    void restyle();
    // Restyles on every theme change of the themed view the calendar is in
    // (found once the calendar is placed in one).
    void followTheme();

    QCalendarWidget *m_calendar;
    bool m_styling = false;
    bool m_following = false;
};
