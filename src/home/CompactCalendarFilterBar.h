#pragma once

#include "data/CalendarInfo.h"
#include "data/filters/CalendarFilterSettings.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class FilterBarButton;
#include <QFrame>

// A filter button whose popover edits a calendar filter: the time range and
// the calendars to show (none chosen means every calendar). Edits are made
// on a draft; only Apply hands them to the owner (settingsApplied).
class CompactCalendarFilterBar : public QWidget
{
    Q_OBJECT
public:
    CompactCalendarFilterBar(const CalendarFilterSettings &settings, const QList<CalendarInfo> &calendars,
                             QWidget *parent = nullptr);

    const CalendarFilterSettings &settings() const { return m_settings; }
    void setSettings(const CalendarFilterSettings &settings);
    void setAvailableCalendars(const QList<CalendarInfo> &calendars) { m_calendars = calendars; }

    // 1 when the range is not today, plus 1 when calendars are chosen.
    static int activeFilterCount(const CalendarFilterSettings &settings);
    // The selection after pressing the row of `calendarId`.
    static QSet<QString> toggledSelection(const QSet<QString> &selection, const QString &calendarId);

    void openPopover();
    QFrame *popover() const { return m_popover; }
    FilterBarButton *button() const { return m_button; }

Q_SIGNALS:
    void settingsApplied(const CalendarFilterSettings &settings);

private:
    void refreshButton();
    void buildPopover();

    CalendarFilterSettings m_settings;
    CalendarFilterSettings m_draft;
    QList<CalendarInfo> m_calendars;
    FilterBarButton *m_button;
    QPointer<QFrame> m_popover;
};
