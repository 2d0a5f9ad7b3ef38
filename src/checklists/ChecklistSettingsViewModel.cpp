/*
 * Runs the checklist service's calls on a background worker and brings each outcome back to the
 * GUI thread, where the state changes and the signals go out. A load replaces the list as a whole.
 * A confirmed archive or delete does not edit the list in place but starts a fresh load.
 */
#include "checklists/ChecklistSettingsViewModel.h"

#include "checklists/ChecklistService.h"
#include "data/HalvornWriteScope.h"
#include "platform/Dispatch.h"

#include <QPointer>

ChecklistSettingsViewModel::ChecklistSettingsViewModel(ChecklistService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

void ChecklistSettingsViewModel::setShowArchived(bool show)
{
    if (show == m_showArchived)
        return;
    m_showArchived = show;
    loadTemplates();
}

void ChecklistSettingsViewModel::loadTemplates()
{
    m_isLoading = true;
    Q_EMIT changed();
    // Each load takes the next number, and its result counts only while that number is the newest.
    // If loads 1 and 2 run and 1 comes in last, 1 no longer equals 2 and it is dropped, so an
    // older list cannot replace a newer one.
    const quint64 generation = ++m_generation;
    const bool includeArchived = m_showArchived;
    ChecklistService *service = &m_service;
    QPointer<ChecklistSettingsViewModel> self(this);
    runInBackground([self, service, generation, includeArchived] {
        const QList<ChecklistTemplate> list = service->loadTemplates(includeArchived);
        runOnMain(self, [self, generation, list] {
            if (!self || generation != self->m_generation)
                return;
            self->m_templates = list;
            self->m_isLoading = false;
            ++self->m_loadCount;
            Q_EMIT self->changed();
            Q_EMIT self->loaded();
        });
    });
}

// Archiving turns the checklist's archived mark over: an archive that timed
// out and is asked for again goes with the same request id, which halvornd
// answers with the first outcome instead of turning the mark back.
void ChecklistSettingsViewModel::archive(const ChecklistTemplate &checklist)
{
    ChecklistService *service = &m_service;
    QPointer<ChecklistSettingsViewModel> self(this);
    const QString id = checklist.checklistId;
    // The key is taken here because the worker must not touch this object, which may be gone by
    // then.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, service, id, key] {
        bool done = false;
        {
            HalvornWriteScope scope(key);
            done = service->archiveChecklist(id);
        }
        runOnMain(self, [self, done] {
            if (!self)
                return;
            if (done) {
                HalvornWriteScope::actionSucceeded(self);
                // The reload starts before actionFinished goes out, so its receivers find
                // isLoading() true and the old list still in templates().
                self->loadTemplates();
            }
            Q_EMIT self->actionFinished(done);
        });
    });
}

void ChecklistSettingsViewModel::remove(const ChecklistTemplate &checklist)
{
    ChecklistService *service = &m_service;
    QPointer<ChecklistSettingsViewModel> self(this);
    const QString id = checklist.checklistId;
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, service, id, key] {
        bool done = false;
        {
            HalvornWriteScope scope(key);
            done = service->deleteChecklist(id);
        }
        runOnMain(self, [self, done] {
            if (!self)
                return;
            if (done) {
                HalvornWriteScope::actionSucceeded(self);
                self->loadTemplates();
            }
            Q_EMIT self->actionFinished(done);
        });
    });
}

#include "moc_ChecklistSettingsViewModel.cpp"
