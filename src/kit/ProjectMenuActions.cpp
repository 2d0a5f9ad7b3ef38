/*
 * Turns the slots of a project menu into calls of the callbacks handed over at construction, all
 * through one helper that skips the empty ones.
 */
#include "kit/ProjectMenuActions.h"

// The callbacks come by value and are moved into the members, so this object holds its own
// function objects whatever the caller does with its copies.
ProjectMenuActions::ProjectMenuActions(const ProjectItem &project, Callback onAddTask, Callback onEdit,
                                       Callback onToggleFocus, Callback onMarkReviewed, Callback onArchive,
                                       Callback onDelete, Callback onOpenInEditor, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_onAddTask(std::move(onAddTask))
    , m_onEdit(std::move(onEdit))
    , m_onToggleFocus(std::move(onToggleFocus))
    , m_onMarkReviewed(std::move(onMarkReviewed))
    , m_onArchive(std::move(onArchive))
    , m_onDelete(std::move(onDelete))
    , m_onOpenInEditor(std::move(onOpenInEditor))
{
}

void ProjectMenuActions::call(const Callback &callback)
{
    // Calling an empty std::function throws std::bad_function_call, so an action left without a
    // callback does nothing here.
    if (callback)
        callback();
}

void ProjectMenuActions::addTask() { call(m_onAddTask); }
void ProjectMenuActions::editProject() { call(m_onEdit); }
void ProjectMenuActions::toggleFocus() { call(m_onToggleFocus); }
void ProjectMenuActions::markReviewed() { call(m_onMarkReviewed); }
void ProjectMenuActions::archiveProject() { call(m_onArchive); }
void ProjectMenuActions::deleteProject() { call(m_onDelete); }
void ProjectMenuActions::openInEditor() { call(m_onOpenInEditor); }

#include "moc_ProjectMenuActions.cpp"
