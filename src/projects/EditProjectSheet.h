#pragma once

#include "data/AreaOption.h"
#include "data/ProjectItem.h"
#include "projects/ProjectEdit.h"

#include "kit/ProjectForm.h"
#include "kit/Sheet.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class CaptureHorizonPicker;
class QPushButton;

// The "Edit Project" sheet of the projects screen: the project form (title,
// outcome, notes, area, focus, the defer and due dates), the horizon, the
// project's links and other properties shown read-only, and Open in Editor. Save reports the edited copy (OUTCOME
// and HORIZON written into its properties); the presenter answers with
// finishSave(), which closes the sheet after a success and otherwise shows
// the error with the user's edits kept. When another program changed a
// field the user changed too, the presenter calls showConflict(): the sheet
// names the fields and offers Reload (reloadRequested); a second Save then
// asks for no check and writes the user's values over them.
class EditProjectSheet : public Sheet
{
    Q_OBJECT
public:
    EditProjectSheet(const ProjectItem &project, const QList<AreaOption> &areas, QWidget *parent = nullptr);

    const ProjectItem &project() const { return m_project; }
    // The edit Save would hand on now.
    ProjectEdit edit() const;
    void finishSave(bool ok, const QString &error);
    void showConflict(const QStringList &fields);
    QPushButton *reloadButton() const { return m_reload; }

    ProjectForm *form() const { return m_form; }
    CaptureHorizonPicker *horizonPicker() const { return m_horizon; }
    QPushButton *saveButton() const { return m_save; }
    QWidget *propertiesBlock() const { return m_propertiesBlock; }
    QWidget *linksBlock() const { return m_linksBlock; }
    QPushButton *openInEditorButton() const { return m_openInEditor; }

Q_SIGNALS:
    // `checkDisk`: whether the presenter is to look for changes made
    // meanwhile by another program first.
    void saveRequested(const ProjectEdit &edit, bool checkDisk);
    void reloadRequested();

private:
    QWidget *buildHorizonSection();
    // The project's links and other properties, shown read-only.
    void buildShownSections();
    void save();
    void updateState() override;

    ProjectItem m_project;
    QDateTime m_created;
    bool m_overwriteAllowed = false;
    ProjectForm *m_form = nullptr;
    CaptureHorizonPicker *m_horizon = nullptr;
    QWidget *m_linksBlock = nullptr;
    QWidget *m_propertiesBlock = nullptr;
    QPushButton *m_openInEditor = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reload = nullptr;
};
