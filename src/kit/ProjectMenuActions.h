/*
 * Keeps a project and the callbacks for its menu in one QObject, so that menu items can be
 * connected to plain slots without arguments.
 */
#pragma once

#include "data/ProjectItem.h"

#include <QObject>

#include <functional>

// The target of the items of a project menu opened at a point: each slot
// calls the matching callback.
class ProjectMenuActions : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    // The seven callbacks share one type, so swapped arguments still compile; keep to this order.
    ProjectMenuActions(const ProjectItem &project, Callback onAddTask, Callback onEdit, Callback onToggleFocus,
                       Callback onMarkReviewed, Callback onArchive, Callback onDelete, Callback onOpenInEditor,
                       QObject *parent = nullptr);

    const ProjectItem &project() const { return m_project; }

public Q_SLOTS:
    void addTask();
    void editProject();
    void toggleFocus();
    void markReviewed();
    void archiveProject();
    void deleteProject();
    void openInEditor();

private:
    static void call(const Callback &callback);

    // A copy taken at construction: later changes to the caller's item don't show in project().
    ProjectItem m_project;
    Callback m_onAddTask;
    Callback m_onEdit;
    Callback m_onToggleFocus;
    Callback m_onMarkReviewed;
    Callback m_onArchive;
    Callback m_onDelete;
    Callback m_onOpenInEditor;
};
