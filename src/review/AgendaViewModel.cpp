/*
 * Moves the selected day and reloads it: each date change ends in loadAll(), which runs the loader
 * in the background and hands its result back to the main thread. m_generation ties a result to
 * the call that asked for it. changed() goes out once when a pass starts and again when its result
 * is taken.
 */
#include "review/AgendaViewModel.h"

#include "platform/Dispatch.h"
#include "review/AgendaLoader.h"

AgendaViewModel::AgendaViewModel(QObject *parent)
    : QObject(parent)
    , m_selectedDate(QDate::currentDate())
{
}

QDate AgendaViewModel::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

bool AgendaViewModel::isToday() const
{
    return m_selectedDate == today();
}

QString AgendaViewModel::dateString() const
{
    return m_selectedDate.toString(QStringLiteral("yyyy-MM-dd"));
}

void AgendaViewModel::loadAll()
{
    m_loading = true;
    const quint64 generation = ++m_generation;
    // Copied, as are the other captures, so the background pass reads no member that the main
    // thread may be changing.
    const QDate day = m_selectedDate;
    const QDate now = today();
    Loader loader = m_loader ? m_loader : Loader(&AgendaLoader::load);
    Q_EMIT changed();
    runInBackground([this, guard = QPointer<AgendaViewModel>(this), generation, day, now, loader] {
        AgendaDay result = loader(day, now);
        runOnMain(guard, [this, generation, result = std::move(result)]() mutable {
            if (generation != m_generation)
                return; // the user has moved on; a newer pass is running
            m_day = std::move(result);
            m_loading = false;
            ++m_published;
            Q_EMIT changed();
        });
    });
}

void AgendaViewModel::changeDate(int days)
{
    const QDate next = m_selectedDate.addDays(days);
    if (!next.isValid())
        return;
    m_selectedDate = next;
    loadAll();
}

void AgendaViewModel::goToToday()
{
    m_selectedDate = today();
    loadAll();
}

#include "moc_AgendaViewModel.cpp"
