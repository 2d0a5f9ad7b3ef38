#include "capture/GTDCaptureWrites.h"

#include "base/L.h"
#include "capture/CaptureText.h"
#include "capture/GTDCaptureSheet.h"
#include "data/GTDOps.h"

#include <QLineEdit>

#include <memory>

namespace {

std::optional<QString> fullCaptureText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Files the captured task under the project the sheet made for it.
bool createTaskInProject(const GTDItemData &data, const QString &projectId)
{
    return GTDOps::shared()
        .createTask(CaptureText::foldedTitle(data.title), data.state, fullCaptureText(data.areaId), projectId)
        .has_value();
}

} // namespace

void GTDCaptureWrites::save(GTDCaptureSheet *sheet)
{
    sheet->readFields();
    if (!sheet->m_data.isValid() || sheet->m_busy)
        return;
    if (sheet->isEditing()) {
        saveEdit(sheet);
        return;
    }
    const GTDItemData data = sheet->m_data;
    const GTDCaptureSheet::Options &options = sheet->m_options;
    const bool withTagsAndFocus = options.mode == CaptureMode::full || options.mode == CaptureMode::edit;
    const QString title = CaptureText::foldedTitle(data.title);
    if (options.itemType == CaptureItemType::project) {
        sheet->runWrite(
            [data, title] {
                const auto id = GTDOps::shared().createProject(title, data.areaId, fullCaptureText(data.outcome),
                                                               fullCaptureText(data.description));
                if (!id)
                    return false;
                if (data.isEvergreen)
                    GTDOps::shared().setTaskProperty(*id, QStringLiteral("EVERGREEN"), QStringLiteral("t"));
                if (data.isFocus)
                    GTDOps::shared().setTaskProperty(*id, QStringLiteral("FOCUS"), QStringLiteral("t"));
                return true;
            },
            [sheet](bool ok) { ok ? sheet->finish() : sheet->showError(L::Capture::projectNotCreated()); });
        return;
    }
    sheet->runWrite(
        [data, title, withTagsAndFocus] {
            const bool waiting = data.state == QLatin1String("WAITING");
            const auto id = GTDOps::shared().createTask(
                title, data.state, fullCaptureText(data.areaId), fullCaptureText(data.projectId),
                fullCaptureText(data.outcome), std::nullopt, std::nullopt,
                withTagsAndFocus && !data.tags.isEmpty() ? std::optional<QStringList>(data.tags) : std::nullopt,
                waiting ? fullCaptureText(data.waitingFor) : std::nullopt);
            if (!id)
                return false;
            if (withTagsAndFocus && data.isFocus)
                GTDOps::shared().setTaskFocus(*id, true);
            return true;
        },
        [sheet](bool ok) { ok ? sheet->finish() : sheet->showError(L::Capture::taskNotCreated()); });
}

void GTDCaptureWrites::saveEdit(GTDCaptureSheet *sheet)
{
    const GTDItemData data = sheet->m_data;
    const bool project = sheet->m_options.itemType == CaptureItemType::project;
    const QString title = CaptureText::foldedTitle(data.title);
    const QString id = *data.taskId;
    const bool evergreenChanged = data.isEvergreen != sheet->m_initialEvergreen;
    sheet->runWrite(
        [data, id, title, project, evergreenChanged] {
            GTDOps::TaskUpdate update;
            update.title = title;
            update.state = data.state;
            bool ok = GTDOps::shared().updateTask(id, update);
            if (!data.areaId.isEmpty())
                ok = GTDOps::shared().moveTaskToArea(id, data.areaId) && ok;
            if (project && evergreenChanged)
                ok = GTDOps::shared().setTaskProperty(id, QStringLiteral("EVERGREEN"),
                                                      data.isEvergreen ? QStringLiteral("t") : QString())
                    && ok;
            return ok;
        },
        [sheet](bool ok) { ok ? sheet->finish() : sheet->showError(L::Capture::taskNotCreated()); });
}

void GTDCaptureWrites::startMultiTask(GTDCaptureSheet *sheet)
{
    sheet->readFields();
    if (!sheet->m_data.isValid() || sheet->m_data.outcome.isEmpty() || sheet->m_busy)
        return;
    const GTDItemData data = sheet->m_data;
    auto projectId = std::make_shared<std::optional<QString>>();
    auto taskCreated = std::make_shared<bool>(false);
    sheet->runWrite(
        [data, projectId, taskCreated] {
            // Without an area the project goes where halvornd keeps
            // projects without one, and its tasks stay without an area.
            *projectId = GTDOps::shared().createProject(CaptureText::foldedTitle(data.outcome), data.areaId);
            if (!*projectId)
                return false;
            *taskCreated = createTaskInProject(data, **projectId);
            return *taskCreated;
        },
        [sheet, data, projectId, taskCreated](bool) {
            if (!*projectId) {
                sheet->showError(L::Capture::projectNotCreated());
                return;
            }
            sheet->m_autoProjectId = *projectId;
            sheet->m_autoProjectName = data.outcome;
            sheet->m_multiTask = true;
            sheet->m_outcome->clear();
            if (*taskCreated) {
                sheet->m_captured.append({data.title, data.state});
                sheet->m_title->clear();
            } else {
                sheet->showError(L::Capture::taskNotCreated());
            }
            sheet->refresh();
            sheet->m_title->setFocus();
        });
}

void GTDCaptureWrites::captureAndContinue(GTDCaptureSheet *sheet)
{
    sheet->readFields();
    if (!sheet->m_data.isValid() || !sheet->m_autoProjectId || sheet->m_busy)
        return;
    const GTDItemData data = sheet->m_data;
    const QString projectId = *sheet->m_autoProjectId;
    sheet->runWrite(
        [data, projectId] { return createTaskInProject(data, projectId); },
        [sheet, data](bool ok) {
            if (!ok) {
                sheet->showError(L::Capture::taskNotCreated());
                return;
            }
            sheet->m_captured.append({data.title, data.state});
            sheet->m_title->clear();
            sheet->refresh();
            sheet->m_title->setFocus();
        });
}

void GTDCaptureWrites::finishMultiTask(GTDCaptureSheet *sheet)
{
    sheet->readFields();
    if (sheet->m_busy)
        return;
    if (!sheet->m_data.isValid() || !sheet->m_autoProjectId) {
        sheet->finish();
        return;
    }
    const GTDItemData data = sheet->m_data;
    const QString projectId = *sheet->m_autoProjectId;
    sheet->runWrite(
        [data, projectId] { return createTaskInProject(data, projectId); },
        [sheet](bool ok) { ok ? sheet->finish() : sheet->showError(L::Capture::taskNotCreated()); });
}

void GTDCaptureWrites::createProject(GTDCaptureSheet *sheet)
{
    const QString title = sheet->m_newProjectTitle->text();
    if (title.isEmpty() || sheet->m_busy)
        return;
    const QString area = sheet->m_data.areaId;
    auto newId = std::make_shared<std::optional<QString>>();
    sheet->runWrite(
        [title, area, newId] {
            *newId = GTDOps::shared().createProject(CaptureText::foldedTitle(title), area);
            return newId->has_value();
        },
        [sheet, newId](bool ok) {
            if (!ok) {
                sheet->showError(L::Capture::projectNotCreated());
                return;
            }
            sheet->m_newProjectTitle->clear();
            sheet->m_creatingProject = false;
            const QString id = **newId;
            sheet->loadReferenceData([sheet, id] {
                sheet->m_data.projectId = id;
                sheet->rebuildProjectMenu();
            });
        },
        sheet->m_newProjectCreate);
}
