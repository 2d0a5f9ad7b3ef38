#pragma once

#include "review/AgendaDay.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>

// The state behind the agenda screen: the selected day and what one
// loading pass found for it. loadAll() runs the pass in the background and
// publishes it on the main thread; passes carry a generation number, so a
// pass for a day the user has already left never replaces a newer one.
class AgendaViewModel : public QObject
{
    Q_OBJECT
public:
    using Loader = std::function<AgendaDay(const QDate &day, const QDate &today)>;

    explicit AgendaViewModel(QObject *parent = nullptr);

    QDate selectedDate() const { return m_selectedDate; }
    bool isLoading() const { return m_loading; }
    const AgendaDay &day() const { return m_day; }
    bool isToday() const;
    // The selected day as halvornd's "date" parameter, yyyy-MM-dd.
    QString dateString() const;

    void loadAll();
    // Moves the selected day by whole days and loads it.
    void changeDate(int days);
    // Back to the current day, and loads it.
    void goToToday();

    // For tests: what a pass runs (AgendaLoader::load by default) and the
    // current day (QDate::currentDate by default).
    void setLoader(Loader loader) { m_loader = std::move(loader); }
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    quint64 publishedPasses() const { return m_published; }

Q_SIGNALS:
    void changed();

private:
    QDate today() const;

    QDate m_selectedDate;
    bool m_loading = true;
    AgendaDay m_day;
    quint64 m_generation = 0;
    quint64 m_published = 0;
    Loader m_loader;
    std::function<QDate()> m_today;
};
