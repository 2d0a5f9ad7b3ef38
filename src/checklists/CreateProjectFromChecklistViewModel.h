#pragma once

#include "checklists/ChecklistBranch.h"
#include "checklists/ProjectPreview.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class ChecklistService;

// The model of a form that turns a checklist into a GTD project: title
// (the checklist's, to start with), area, initial items only or with chosen
// branches, optional items, free key-value context, a preview of what would
// be created and skipped, and the request that creates the project (through
// GTDOps, which announces the change). Synchronous, like the service.
class CreateProjectFromChecklistViewModel : public QObject
{
    Q_OBJECT
public:
    struct ContextField {
        QUuid id;
        QString key;
        QString value;
    };
    struct Area {
        QString id;
        QString name;
        bool operator==(const Area &) const = default;
    };

    CreateProjectFromChecklistViewModel(ChecklistService &service, const QString &checklistId,
                                        QObject *parent = nullptr);

    QString checklistId() const { return m_checklistId; }

    // The form's fields, set by the form.
    QString projectTitle;
    QString selectedAreaId;
    bool initialOnly = true;
    bool includeOptional = false;
    QSet<QString> selectedBranches;
    QList<ContextField> contextFields;

    const QList<ChecklistBranch> &availableBranches() const { return m_availableBranches; }
    const QList<Area> &areas() const { return m_areas; }
    const std::optional<ProjectPreview> &preview() const { return m_preview; }
    bool isLoadingPreview() const { return m_isLoadingPreview; }

    void load();
    void loadAreas();
    void updatePreview();
    void addContextField();
    // The new project's id, or none.
    std::optional<QString> createProject();
    // Why halvornd refused the last createProject; empty after a success or
    // when halvornd did not answer.
    QString createError() const { return m_createError; }

Q_SIGNALS:
    void changed();

private:
    QStringList branchesToSend() const;

    ChecklistService &m_service;
    QString m_checklistId;
    QList<ChecklistBranch> m_availableBranches;
    QList<Area> m_areas;
    std::optional<ProjectPreview> m_preview;
    bool m_isLoadingPreview = false;
    QString m_createError;
};
