#pragma once

#include "clarify/TaskEditorData.h"
#include "clarify/TaskEditorFields.h"
#include "clarify/TaskEditorSave.h"
#include "data/RepeatSettings.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimeEdit;
class QToolButton;
class QWidget;
class RepeatPickerView;

// The one full task editor: a window-modal sheet over the window that opens
// it, for one task id. It loads the task and its choices in the background,
// shows "Loading..." meanwhile and "Task not found" when halvornd does not
// list the id. Save first reads the entry again: when another program
// changed a field the user changed too since the sheet loaded it, nothing is
// written, the sheet names those fields and offers Reload (a second Save
// writes the user's values over them). Otherwise it sends the changes
// through GTDOps on a worker (TaskEditorSave says what is sent); the sheet
// closes as accepted only when everything went through, and otherwise stays
// open with the user's input and the reason. Cancel, Escape and the close
// button send nothing.
// Once loaded the title has the keys, unless the opener set the dynamic
// property "focusTitleOnLoad" to false (a sheet opened by a click).
class UniversalTaskEditSheet : public Sheet
{
    Q_OBJECT

public:
    explicit UniversalTaskEditSheet(const QString &taskId, QWidget *parent = nullptr);

    // Opens the editor window-modal over `parent`'s window; `onSave` runs
    // after a save went through. The sheet deletes itself when it closes.
    static UniversalTaskEditSheet *openFor(const QString &taskId, QWidget *parent, std::function<void()> onSave = {});

    QString taskId() const { return m_taskId; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const TaskEditorFields &fields() const { return m_fields; }
    const std::optional<UniversalTaskItem> &task() const { return m_data.task; }
    // The error shown under the form; empty when there is none.
    QString errorText() const;

    void saveTask();
    // Loads the task again, dropping the user's unsaved input.
    void reload();
    QPushButton *reloadButton() const { return m_reload; }

protected:
    // Return in the new-tag and new-project fields acts on that field only,
    // never on the sheet's default button (Save).
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Opened by a click, the form holds the keys with no field taking them:
    // the first Tab from there goes to the title, not to the header's
    // toggles before it.
    bool focusNextPrevChild(bool next) override;

Q_SIGNALS:
    void loaded();
    void saveFinished(bool ok);

private:
    // The form's widgets are built by UniversalTaskEditForm.
    friend class UniversalTaskEditForm;

    // The task's state as loaded (before this editor's changes).
    QString loadedState() const;
    void startLoading();
    void applyLoaded(const TaskEditorData &data);
    void showFieldsInForm();
    void refresh();
    void refreshProjects();
    void refreshTags();
    void areaChosen(int index);
    void createProjectAndSelect();
    void addNewTag();
    void setError(const QString &text);
    void showConflict(const QStringList &fields);
    static QString fieldNames(const QStringList &fields);
    void finishSave(const TaskEditorSave::Result &result, const QList<TaskEditorSave::Step> &steps);
    void giveFocusBack();
    void repeatEdited(const RepeatSettings &settings);

    // The task's repetition as loaded: the picker's value is compared with
    // it, so an untouched repetition is never sent.
    RepeatSettings m_loadedRepeat;
    RepeatPickerView *m_repeatPicker = nullptr;
    // Shown instead of the picker when the task repeats in a way only its
    // file can express (every few hours): the repetition stays as written.
    QLabel *m_repeatInFile = nullptr;

    QString m_taskId;
    bool m_loading = true;
    bool m_saving = false;
    bool m_overwriteAllowed = false;
    bool m_creatingProject = false;
    bool m_filling = false;
    // The control that had the keys when Save was pressed: Save and Cancel
    // are disabled while saving, which moves the keys on, and a save that
    // did not go through gives them back here.
    QPointer<QWidget> m_focusBeforeSave;
    TaskEditorData m_data;
    TaskEditorFields m_fields;

    QStackedWidget *m_stack = nullptr;
    QLabel *m_stateIcon = nullptr;
    QToolButton *m_focus = nullptr;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QList<QToolButton *> m_stateChips;
    QLabel *m_nextWarning = nullptr;
    QWidget *m_waitingSection = nullptr;
    QLineEdit *m_waitingFor = nullptr;
    QWidget *m_repeatHost = nullptr;
    QComboBox *m_area = nullptr;
    QWidget *m_projectSection = nullptr;
    QComboBox *m_project = nullptr;
    QToolButton *m_newProject = nullptr;
    QWidget *m_newProjectRow = nullptr;
    QLineEdit *m_newProjectTitle = nullptr;
    QPushButton *m_createProject = nullptr;
    QCheckBox *m_hasScheduled = nullptr;
    QDateEdit *m_scheduled = nullptr;
    QCheckBox *m_hasDeadline = nullptr;
    QDateEdit *m_deadline = nullptr;
    QToolButton *m_effort = nullptr;
    QWidget *m_calendarSection = nullptr;
    QCheckBox *m_createEvent = nullptr;
    QWidget *m_eventRows = nullptr;
    QComboBox *m_calendar = nullptr;
    QTimeEdit *m_eventTime = nullptr;
    QComboBox *m_duration = nullptr;
    QWidget *m_tagChips = nullptr;
    QGridLayout *m_tagGrid = nullptr;
    QToolButton *m_addTag = nullptr;
    QLineEdit *m_newTag = nullptr;
    QToolButton *m_addTagButton = nullptr;
    QToolButton *m_openInEditor = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reload = nullptr;
    QPushButton *m_cancel = nullptr;
};
