#pragma once

#include "checklists/Checklist.h"
#include "checklists/ChecklistSession.h"
#include "checklists/ChecklistTemplate.h"
#include "checklists/ConvertibleProject.h"
#include "checklists/HistoryEntry.h"
#include "checklists/ProjectPreview.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// Tarsel's client of halvornd's checklist module. Each operation sends one
// request (two for an archive, delete or import that succeeds: the template
// list is reloaded after it) and blocks its caller until halvornd answers or
// the client's time limit passes; the screens call it off the GUI thread.
// It keeps a small published state (the template list, the run started
// last, a loading flag, an error text), guarded so that a worker thread may
// change it; the change signals reach receivers on their own threads.
// A failed request gives the operation's empty result and changes no state,
// except that a failed template load empties the list.
class ChecklistService : public QObject
{
    Q_OBJECT
public:
    struct Toggle {
        bool completed = false;
        double progress = 0.0;
    };

    static ChecklistService &shared();
    explicit ChecklistService(QObject *parent = nullptr);

    QList<ChecklistTemplate> templates() const;
    std::optional<ChecklistSession> activeSession() const;
    bool isLoading() const;
    std::optional<QString> error() const;

    // Replaces the template list (empty when halvornd gives none) and
    // returns it.
    QList<ChecklistTemplate> loadTemplates(bool includeArchived);
    std::optional<Checklist> getChecklist(const QString &id);
    // A started run also becomes the active session.
    std::optional<ChecklistSession> startSession(const QString &checklistId);
    std::optional<ChecklistSession> getActiveSession(const QString &checklistId);
    // On failure none, with halvornd's reason in `error` when it gave one.
    std::optional<Toggle> toggleItem(const QString &sessionId, const QString &itemId, QString *error = nullptr);
    std::optional<QJsonObject> refreshSession(const QString &sessionId);
    // True only when halvornd confirms; then the active session is emptied.
    bool completeSession(const QString &sessionId);
    QList<HistoryEntry> getHistory(const QString &checklistId, qint64 limit);
    bool archiveChecklist(const QString &checklistId);
    bool deleteChecklist(const QString &checklistId);
    std::optional<ProjectPreview> previewProject(const QString &checklistId, bool initialOnly,
                                                 const QStringList &initialBranches = {});
    // The new checklist; on failure none, with halvornd's reason in `error`
    // when it gave one.
    std::optional<Checklist> createChecklistFromProject(const QString &projectId,
                                                        const std::optional<QString> &slug = std::nullopt,
                                                        const std::optional<QString> &title = std::nullopt,
                                                        QString *error = nullptr);
    QList<ConvertibleProject> listConvertibleProjects(qint64 minTasks);

Q_SIGNALS:
    void templatesChanged();
    void activeSessionChanged();
    void loadingChanged();

private:
    std::optional<QJsonValue> request(const QString &cmd, const std::optional<QJsonObject> &params,
                                      QString *error = nullptr);
    std::optional<QJsonObject> objectRequest(const QString &cmd, const QJsonObject &params);
    void setActiveSession(const std::optional<ChecklistSession> &session);

    mutable QMutex m_mutex;
    QList<ChecklistTemplate> m_templates;
    std::optional<ChecklistSession> m_activeSession;
    bool m_isLoading = false;
    std::optional<QString> m_error;
};
