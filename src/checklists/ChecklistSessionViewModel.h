#pragma once

#include "checklists/Checklist.h"
#include "checklists/ChecklistSession.h"

#include <QObject>
#include <QString>

#include <optional>

class ChecklistService;

// The model of one run of a checklist: loads the checklist, resumes the run
// halvornd already has for it or starts one, ticks items off and on,
// refreshes the run and completes it. Synchronous: every operation blocks for
// its requests, so call it where waiting is allowed. A toggle or completion
// that halvornd does not confirm keeps the run as it was and says so in
// error(); observers redraw on changed().
class ChecklistSessionViewModel : public QObject
{
    Q_OBJECT
public:
    explicit ChecklistSessionViewModel(ChecklistService &service, QObject *parent = nullptr);

    const std::optional<Checklist> &checklist() const { return m_checklist; }
    const std::optional<ChecklistSession> &session() const { return m_session; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }

    // The checklist's id or slug.
    void load(const QString &checklistId);
    // The changes carry the request ids of the action `writeKey` (see
    // HalvornWriteScope), when one is given: the same change sent again after
    // a time-out is then answered with its first outcome, not made twice.
    // Takes a run line's itemId (not its id).
    void toggleItem(const QString &itemId, const QString &writeKey = QString());
    void refresh();
    // True when halvornd confirmed; then the model holds no run.
    bool completeSession(const QString &writeKey = QString());

Q_SIGNALS:
    void changed();

private:
    ChecklistService &m_service;
    std::optional<Checklist> m_checklist;
    std::optional<ChecklistSession> m_session;
    bool m_isLoading = false;
    std::optional<QString> m_error;
};
