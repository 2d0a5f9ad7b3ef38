#pragma once

#include "areas/DashboardProject.h"
#include "areas/EditSheetFrame.h"
#include "areas/ProjectEditForm.h"
#include "kit/ProjectForm.h"

#include <functional>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

// The "Edit Project" sheet of an area's dashboard: the project form with
// title, desired outcome, notes, area (a move asks first), focus and
// evergreen. It reads the
// project's properties from halvornd when it opens; when that fails it shows
// the error and offers no save. Save reads the project again first: when
// another program changed a member the user changed too, nothing is written,
// the sheet names the members and offers Reload (a second Save writes the
// user's values over them). A failed save keeps the sheet open with the
// user's edits and says which change failed.
class ProjectEditSheet : public EditSheetFrame
{
    Q_OBJECT
public:
    ProjectEditSheet(const DashboardProject &project, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<ProjectEditForm> &loaded() const { return m_loaded; }
    ProjectEditForm edited() const;

    ProjectForm *form() const { return m_form; }
    QLineEdit *titleField() const { return m_form->titleField(); }
    QPlainTextEdit *outcomeField() const { return m_form->outcomeField(); }
    QPlainTextEdit *descriptionField() const { return m_form->notesField(); }
    QComboBox *areaPicker() const { return m_form->areaPicker(); }
    QCheckBox *focusToggle() const { return m_form->focusToggle(); }
    QCheckBox *evergreenToggle() const { return m_form->evergreenToggle(); }
    QLabel *moveWarning() const { return m_form->moveWarning(); }

    // The Save button: asks before a move, then saves.
    void requestSave();
    // Asks whether to move the project; tests replace it.
    std::function<bool(const QString &areaName)> confirmMove;
    void save();

Q_SIGNALS:
    void loadedChanged();
    void saved();

protected:
    void submit() override { requestSave(); }
    // Reads the project again; the user's unsaved input goes.
    void reload() override;

private:
    void load();
    void finishLoad(const std::optional<ProjectEditForm> &form, const QList<ProjectEditForm::AreaChoice> &areas,
                    const QString &error);
    void finishSave(const ProjectEditForm::Result &result, bool unanswered);
    void showConflict(const QList<ProjectEditForm::Member> &members);
    void updateEnabled();
    static QString memberName(ProjectEditForm::Member member);

    DashboardProject m_project;
    std::optional<ProjectEditForm> m_loaded;
    bool m_loading = true;
    bool m_busy = false;
    bool m_overwriteAllowed = false;
    QStackedWidget *m_stack = nullptr;
    ProjectForm *m_form = nullptr;
    QLabel *m_loadError = nullptr;
};
