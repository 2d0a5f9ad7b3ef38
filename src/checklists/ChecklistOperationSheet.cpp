/*
 * Starts loading on the first show that the window system did not cause.
 */
#include "checklists/ChecklistOperationSheet.h"

#include <QShowEvent>

void ChecklistOperationSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || m_loadStarted)
        return;
    // Set first, so loadStarted() already holds inside startLoading().
    m_loadStarted = true;
    startLoading();
}

#include "moc_ChecklistOperationSheet.cpp"
