#include "capture/UniversalCaptureWrites.h"

#include "base/L.h"
#include "capture/CaptureText.h"
#include "capture/UniversalCaptureSaver.h"
#include "capture/UniversalCaptureSheet.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "kit/DesktopNotification.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

void UniversalCaptureWrites::save(UniversalCaptureSheet *sheet)
{
    if (sheet->m_saving || sheet->m_loading || !CaptureText::hasTitle(sheet->m_controls.title->text()))
        return;
    const UniversalCaptureInput in = sheet->input();
    sheet->m_saving = true;
    sheet->m_error->hide();
    sheet->m_body->setEnabled(false);
    sheet->m_cancel->setEnabled(false);
    sheet->refresh();
    // Pressing Create again after a time-out repeats the same requests, which
    // halvornd then answers with the first outcome: never a second item.
    const QString key = HalvornWriteScope::keyOf(sheet);
    runInBackground([guard = QPointer<UniversalCaptureSheet>(sheet), in, key] {
        UniversalCaptureSaver::Result result;
        bool unanswered = false;
        {
            HalvornWriteScope scope(key);
            result = UniversalCaptureSaver::save(in);
            unanswered = scope.unanswered();
        }
        runOnMain(guard, [guard, result, unanswered, title = CaptureText::foldedTitle(in.title)] {
            if (guard)
                finishSave(guard, result.id.has_value(), result.eventCreated, title, unanswered);
        });
    });
}

void UniversalCaptureWrites::finishSave(UniversalCaptureSheet *sheet, bool created, bool eventCreated,
                                        const QString &title, bool unanswered)
{
    sheet->m_saving = false;
    sheet->m_body->setEnabled(true);
    sheet->m_cancel->setEnabled(true);
    sheet->refresh();
    Q_EMIT sheet->saveFinished(created);
    const bool project = sheet->m_options.isProject;
    if (!created) {
        // Not created (or not yet: halvornd did not answer in time, and may
        // still create it): everything typed stays for another try.
        if (unanswered)
            sheet->m_error->setText(project ? L::Capture::projectUnanswered() : L::Capture::taskUnanswered());
        else
            sheet->m_error->setText(project ? L::Capture::projectNotCreated() : L::Capture::taskNotCreated());
        sheet->m_error->show();
        sheet->m_controls.title->setFocus();
        return;
    }
    // The sheet is done with: its own announcement loads nothing again.
    sheet->m_saved = true;
    HalvornWriteScope::actionSucceeded(sheet);
    NotificationCenter::instance().post(gtdDataDidChange);
    if (eventCreated)
        DesktopNotification::post(L::Capture::calendarEventCreated(), L::Capture::addedToCalendar(title));
    if (sheet->m_options.onSave)
        sheet->m_options.onSave();
    sheet->cancel();
}

void UniversalCaptureWrites::createProject(UniversalCaptureSheet *sheet)
{
    const QString title = sheet->m_controls.newProjectTitle->text();
    const QString area = sheet->m_areaId;
    if (title.isEmpty() || area.isEmpty() || sheet->m_saving)
        return;
    sheet->m_controls.newProjectRow->setEnabled(false);
    // The new project's Create pressed again after a time-out repeats the
    // request, which halvornd answers with the first outcome.
    const QString key = HalvornWriteScope::keyOf(sheet->m_controls.newProjectCreate);
    runInBackground([guard = QPointer<UniversalCaptureSheet>(sheet), title, area, key] {
        std::optional<QString> id;
        bool unanswered = false;
        {
            HalvornWriteScope scope(key);
            id = GTDOps::shared().createProject(CaptureText::foldedTitle(title), area);
            unanswered = !id && scope.unanswered();
        }
        std::optional<QList<GTDProjectRef>> projects;
        if (id)
            projects = CaptureChoices::projectsFrom(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects")));
        runOnMain(guard, [guard, id, projects, unanswered] {
            if (!guard)
                return;
            UniversalCaptureSheet *sheet = guard.data();
            sheet->m_controls.newProjectRow->setEnabled(true);
            if (!id) {
                sheet->m_error->setText(unanswered ? L::Capture::projectUnanswered() : L::Capture::projectNotCreated());
                sheet->m_error->show();
                return;
            }
            HalvornWriteScope::actionSucceeded(sheet->m_controls.newProjectCreate);
            sheet->m_error->hide();
            sheet->m_projectId = *id;
            sheet->m_creatingProject = false;
            sheet->m_controls.newProjectTitle->clear();
            if (projects)
                sheet->m_projects = *projects;
            sheet->rebuildProjectMenu();
            sheet->refresh();
        });
    });
}
