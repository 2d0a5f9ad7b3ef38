#pragma once

#include "capture/CaptureMode.h"
#include "capture/GTDAreaRef.h"
#include "capture/GTDCaptureSections.h"
#include "capture/GTDItemData.h"
#include "capture/GTDProjectRef.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>

class QHBoxLayout;
class Theme;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The sheet that writes one task or project with more than a title (its
// outcome, description, state, who it waits for, area and project, tags,
// focus and evergreen flags), or changes an existing one. For a new task it
// also offers a multi-task flow: the outcome becomes a new project and the
// typed task its first task, and further tasks follow one by one.
//
// Every write runs off the GUI thread with the form disabled. When halvornd
// does not create or change the item, the sheet stays open with what was
// typed and shows the error.
class GTDCaptureSheet : public Sheet
{
    Q_OBJECT

public:
    struct Options
    {
        CaptureMode mode = CaptureMode::standard;
        CaptureItemType itemType = CaptureItemType::task;
        std::optional<GTDItemData> initialData;
        std::optional<QString> presetAreaId;
        std::optional<QString> presetProjectId;
        std::function<void()> onSave;
    };

    explicit GTDCaptureSheet(Options options, QWidget *parent = nullptr);

    // The sheet edits an existing item: initial data with a task id.
    bool isEditing() const;
    const GTDItemData &data() const { return m_data; }
    bool isMultiTaskMode() const { return m_multiTask; }
    QList<QPair<QString, QString>> capturedTasks() const { return m_captured; }
    std::optional<QString> autoCreatedProjectId() const { return m_autoProjectId; }
    bool isBusy() const { return m_busy; }
    // Cancel, Escape and the window's close button all end here; while a
    // write is running the sheet stays open, as its Cancel button does.
    void reject() override;
    static QSize sizeFor(CaptureMode mode);

    void save();
    void startMultiTaskCapture();
    void captureAndContinue();
    void finishMultiTaskCapture();

Q_SIGNALS:
    void referenceDataLoaded();
    // A write ended; `ok` says whether halvornd did what was asked.
    void operationFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The form's data from the item shown and the presets.
    void startFromOptions();
    // The icon and heading, which say whether the sheet edits or creates.
    void buildHeader(QVBoxLayout *stack, const Theme &theme);
    // The tasks captured so far in the multi-task flow, under the project
    // made for them.
    QWidget *buildCapturedList(const Theme &theme);
    // The validation hint, the error line and the buttons.
    // The footer's message line (what is missing, what failed) above its
    // buttons, so a long message has the footer's whole width.
    QVBoxLayout *buildButtons(const Theme &theme);

    // The form's sections (built by GTDCaptureSections), tied to what the
    // sheet does with them.
    void buildSections(QVBoxLayout *form, const Theme &theme);
    void loadReferenceData(std::function<void()> then = {});
    void rebuildAreaMenu();
    void rebuildProjectMenu();
    void onAreaChanged();
    void createProject();
    void refresh();
    void readFields();
    // Runs a write off the GUI thread with the form disabled. Its requests
    // carry the request ids of `action` (the sheet when none), repeated by
    // a retry until the action succeeds.
    void runWrite(std::function<bool()> work, std::function<void(bool)> done, QObject *action = nullptr);
    void showError(const QString &text);
    void finish();

    Options m_options;
    GTDItemData m_data;
    bool m_initialEvergreen = false;
    QList<GTDAreaRef> m_areas;
    QList<GTDProjectRef> m_projects;
    QStringList m_delegates;
    bool m_creatingProject = false;
    bool m_multiTask = false;
    bool m_busy = false;
    // The last write failed for want of an answer, so it may yet be made.
    bool m_unanswered = false;
    QList<QPair<QString, QString>> m_captured;
    std::optional<QString> m_autoProjectId;
    std::optional<QString> m_autoProjectName;

    QWidget *m_formWidget = nullptr;
    // The form's controls; the requests of its writes are GTDCaptureWrites',
    // made from what the form collected.
    GTDCaptureSections::Fields m_form;
    QWidget *m_capturedList = nullptr;
    QLabel *m_capturedHeader = nullptr;
    QLabel *m_capturedCount = nullptr;
    QVBoxLayout *m_capturedRows = nullptr;
    QLabel *m_validation = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_addMore = nullptr;
    QPushButton *m_primary = nullptr;
};
