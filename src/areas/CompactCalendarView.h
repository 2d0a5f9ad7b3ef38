#pragma once

#include "areas/AreaCalendarEvent.h"

#include <QList>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

// Last, this and next week's events of an area in three toggles with a
// count badge; each open week lists its events (a dot, the title on one line
// and the short date). Only this week is open at first; the choice is not
// stored. A week opens and closes with a short animation.
class CompactCalendarView : public QWidget
{
    Q_OBJECT
public:
    explicit CompactCalendarView(QWidget *parent = nullptr);

    void setEvents(const QList<AreaCalendarEvent> &last, const QList<AreaCalendarEvent> &current,
                   const QList<AreaCalendarEvent> &next);
    // 0 last week, 1 this week, 2 next week.
    QToolButton *weekToggle(int week) const { return m_toggles[week]; }
    // The week's count badge; hidden for a week without events.
    QLabel *weekBadge(int week) const { return m_badges[week]; }
    bool isWeekOpen(int week) const { return m_open[week]; }
    void setWeekOpen(int week, bool open);
    // The toggle's click: opens or closes the week's list over 0.2 s.
    void toggleWeek(int week);
    QWidget *weekList(int week) const { return m_lists[week]; }
    // The event rows shown for a week (none while it is closed).
    QList<QWidget *> eventRows(int week) const;

    // "Mon, 3" for an all-day event, "Mon 3, 14:05" otherwise, in local time.
    static QString shortDateString(const AreaCalendarEvent &event);

protected:
    // A theme change redraws the rows in the new colours.
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    QList<AreaCalendarEvent> m_events[3];
    bool m_open[3] = {false, true, false};
    bool m_closing[3] = {false, false, false}; // closed, its list still folding away
    QPointer<QPropertyAnimation> m_motion[3];
    QToolButton *m_toggles[3] = {};
    QLabel *m_badges[3] = {};
    QWidget *m_lists[3] = {};
    bool m_rebuilding = false;
};
