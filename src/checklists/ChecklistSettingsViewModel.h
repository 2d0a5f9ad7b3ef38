#pragma once

#include "checklists/ChecklistTemplate.h"

#include <QList>
#include <QObject>

class ChecklistService;

// The state of the Checklists settings tab: the templates shown, whether a
// load runs and whether archived templates are asked for. Loads, archives
// and deletes run off the GUI thread through the checklist service; the
// newest load wins. Changing showArchived reloads at once.
class ChecklistSettingsViewModel : public QObject
{
    Q_OBJECT
public:
    explicit ChecklistSettingsViewModel(ChecklistService &service, QObject *parent = nullptr);

    const QList<ChecklistTemplate> &templates() const { return m_templates; }
    bool isLoading() const { return m_isLoading; }
    bool showArchived() const { return m_showArchived; }
    void setShowArchived(bool show);
    // Loads finished so far (tests wait on it).
    int loadCount() const { return m_loadCount; }
    ChecklistService &service() const { return m_service; }

    void loadTemplates();
    // Each reloads the list when halvornd confirms, and reports the outcome.
    void archive(const ChecklistTemplate &checklist);
    void remove(const ChecklistTemplate &checklist);

Q_SIGNALS:
    void changed();
    void loaded();
    void actionFinished(bool success);

private:
    ChecklistService &m_service;
    QList<ChecklistTemplate> m_templates;
    bool m_isLoading = false;
    bool m_showArchived = false;
    int m_loadCount = 0;
    quint64 m_generation = 0;
};
