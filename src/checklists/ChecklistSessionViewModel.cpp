/*
 * Holds the checklist and its run, and changes them only after the service has answered. The calls
 * go straight to the blocking service, and changed() follows each change of state, including a new
 * error text. Everything but load() needs a run and returns at once without one.
 */
#include "checklists/ChecklistSessionViewModel.h"

#include "base/L.h"
#include "checklists/ChecklistService.h"
#include "data/HalvornWriteScope.h"

#include <QDateTime>

ChecklistSessionViewModel::ChecklistSessionViewModel(ChecklistService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

void ChecklistSessionViewModel::load(const QString &checklistId)
{
    m_isLoading = true;
    m_error.reset();
    Q_EMIT changed();
    m_checklist = m_service.getChecklist(checklistId);
    m_session = m_service.getActiveSession(checklistId);
    // A run is started only when none is open, so opening the checklist again continues the
    // earlier one.
    if (!m_session)
        m_session = m_service.startSession(checklistId);
    if (!m_session && !m_checklist)
        m_error = L::Checklist::failedToLoad();
    m_isLoading = false;
    Q_EMIT changed();
}

void ChecklistSessionViewModel::toggleItem(const QString &itemId, const QString &writeKey)
{
    if (!m_session)
        return;
    QString reason;
    // Lives until the function returns, so it covers the request and can still be asked afterwards
    // whether it went unanswered. An empty key means no scope.
    std::optional<HalvornWriteScope> scope;
    if (!writeKey.isEmpty())
        scope.emplace(writeKey);
    const auto toggled = m_service.toggleItem(m_session->sessionId, itemId, &reason);
    if (!toggled) {
        // Not answered is not refused: halvornd may still change the item.
        if (!reason.isEmpty())
            m_error = L::Checklist::toggleRefused(reason);
        else
            m_error = scope && scope->unanswered() ? L::text(QStringLiteral("checklist.toggleUnanswered")) : L::Checklist::toggleFailed();
        Q_EMIT changed();
        return;
    }
    m_error.reset();
    for (SessionItem &item : m_session->items) {
        if (item.itemId != itemId)
            continue;
        item.completed = toggled->completed;
        item.completedAt = toggled->completed ? std::optional<QDateTime>(QDateTime::currentDateTimeUtc()) : std::nullopt;
        break;
    }
    // Progress is halvornd's figure, while the count is taken anew from the local lines: with two
    // of five done, ticking a third gives 3.
    m_session->progress = toggled->progress;
    m_session->completedCount = std::count_if(m_session->items.cbegin(), m_session->items.cend(),
                                              [](const SessionItem &item) { return item.completed; });
    Q_EMIT changed();
}

void ChecklistSessionViewModel::refresh()
{
    if (!m_session)
        return;
    // The answer serves only as confirmation; the run itself is fetched again below. Without it
    // the old run stays.
    if (!m_service.refreshSession(m_session->sessionId))
        return;
    m_session = m_service.getActiveSession(m_session->checklistSlug);
    Q_EMIT changed();
}

bool ChecklistSessionViewModel::completeSession(const QString &writeKey)
{
    if (!m_session)
        return false;
    std::optional<HalvornWriteScope> scope;
    if (!writeKey.isEmpty())
        scope.emplace(writeKey);
    if (!m_service.completeSession(m_session->sessionId)) {
        // The run stays open in halvornd (or, unanswered, may yet be
        // completed), so it stays here too, with the reason.
        m_error = scope && scope->unanswered() ? L::text(QStringLiteral("checklist.completeUnanswered")) : L::Checklist::completeFailed();
        Q_EMIT changed();
        return false;
    }
    m_error.reset();
    m_session.reset();
    Q_EMIT changed();
    return true;
}

#include "moc_ChecklistSessionViewModel.cpp"
