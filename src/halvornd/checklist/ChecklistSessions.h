#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class ChecklistFolder;
class ChecklistValues;
class EntryWriter;

// Runs of checklists: starting one, finding the active one, ticking items,
// refreshing dynamic values, completing, and the history of finished runs.
// Every change is a splice on the runs file, written atomically.
class ChecklistSessions
{
public:
    ChecklistSessions(ChecklistFolder &folder, EntryWriter &writer, ChecklistValues &values)
        : m_folder(folder), m_writer(writer), m_values(values) {}

    QJsonObject start(const QString &checklist);
    QJsonObject active(const QString &checklist) const;
    QJsonObject toggle(const QString &sessionId, const QString &itemId);
    QJsonObject refresh(const QString &sessionId);
    QJsonObject complete(const QString &sessionId);
    QJsonArray history(const QString &checklist, int limit) const;

private:
    ChecklistFolder &m_folder;
    EntryWriter &m_writer;
    ChecklistValues &m_values;
};
