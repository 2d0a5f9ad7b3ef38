/*
 * Holds the fields a form edits and exchanges them with the service and halvornd through calls
 * that block until they return. load() fills in the title, branches and areas and then asks for a
 * preview; after that the form writes the public fields and calls updatePreview() or
 * createProject(). Both take their branches from branchesToSend(), so a preview and a creation
 * made from the same fields name the same branches.
 */
#include "checklists/CreateProjectFromChecklistViewModel.h"

#include "checklists/ChecklistJson.h"
#include "checklists/ChecklistService.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"

#include <QJsonArray>
#include <QJsonObject>

// Keeps a reference to the service, which therefore has to outlive the model. Nothing is fetched
// until load() is called.
CreateProjectFromChecklistViewModel::CreateProjectFromChecklistViewModel(ChecklistService &service,
                                                                         const QString &checklistId, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_checklistId(checklistId)
{
}

void CreateProjectFromChecklistViewModel::load()
{
    // Without a checklist the title and branches stay as they were, and the areas and preview are
    // still requested. A repeated load replaces a title the user has edited.
    if (const auto checklist = m_service.getChecklist(m_checklistId)) {
        projectTitle = checklist->title;
        m_availableBranches = checklist->branches;
    }
    loadAreas();
    updatePreview();
}

void CreateProjectFromChecklistViewModel::loadAreas()
{
    const auto data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("areas"));
    if (!data || !data->isArray())
        return;
    // The list is built aside and stored only at the end, so a failed query or an entry that is
    // not an object leaves the earlier areas in place. An object without a text id or name is
    // merely skipped.
    QList<Area> areas;
    for (const QJsonValue &entry : data->toArray()) {
        if (!entry.isObject())
            return;
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        if (id.isString() && name.isString())
            areas.append({id.toString(), name.toString()});
    }
    m_areas = areas;
    Q_EMIT changed();
}

QStringList CreateProjectFromChecklistViewModel::branchesToSend() const
{
    // The selection itself is kept, so switching back from initial items only brings the chosen
    // branches back.
    if (initialOnly)
        return {};
    return QStringList(selectedBranches.cbegin(), selectedBranches.cend());
}

void CreateProjectFromChecklistViewModel::updatePreview()
{
    m_isLoadingPreview = true;
    // Announced before the blocking call, so that a listener can show the loading state while it
    // runs.
    Q_EMIT changed();
    m_preview = m_service.previewProject(m_checklistId, initialOnly, branchesToSend());
    m_isLoadingPreview = false;
    Q_EMIT changed();
}

void CreateProjectFromChecklistViewModel::addContextField()
{
    contextFields.append({QUuid::createUuid(), QString(), QString()});
    Q_EMIT changed();
}

std::optional<QString> CreateProjectFromChecklistViewModel::createProject()
{
    QJsonObject params{{QStringLiteral("id"), m_checklistId}, {QStringLiteral("initial_only"), initialOnly}};
    if (!projectTitle.isEmpty())
        params.insert(QStringLiteral("title"), projectTitle);
    if (!selectedAreaId.isEmpty())
        params.insert(QStringLiteral("area_id"), selectedAreaId);
    const QStringList branches = branchesToSend();
    if (!branches.isEmpty())
        params.insert(QStringLiteral("initial_branches"), QJsonArray::fromStringList(branches));
    if (includeOptional)
        params.insert(QStringLiteral("include_optional"), true);
    // One value per key: the first complete field with a key wins.
    QJsonObject context;
    // A half-filled field does not claim its key: phone with no value followed by phone with 42
    // sends 42.
    for (const ContextField &field : contextFields)
        if (!field.key.isEmpty() && !field.value.isEmpty() && !context.contains(field.key))
            context.insert(field.key, field.value);
    if (!context.isEmpty())
        params.insert(QStringLiteral("context"), context);
    const auto reply = GTDOps::shared().createProjectFromChecklist(params, &m_createError);
    if (!reply)
        return std::nullopt;
    return ChecklistJson::optionalText(*reply, QStringLiteral("project_id"));
}

#include "moc_CreateProjectFromChecklistViewModel.cpp"
