#pragma once

#include "data/AreaOption.h"
#include "data/ProjectItem.h"
#include "projects/ProjectEdit.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class CaptureHorizonPicker;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The "Edit Project" sheet: title, outcome, notes, area, focus, horizon and
// the defer and due dates, with the project's links and other properties
// shown read-only, and Open in Editor. Save reports the edited copy (OUTCOME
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

    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *outcomeField() const { return m_outcome; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QComboBox *areaPicker() const { return m_area; }
    QToolButton *focusPill() const { return m_focus; }
    CaptureHorizonPicker *horizonPicker() const { return m_horizon; }
    QCheckBox *deferToggle() const { return m_hasScheduled; }
    QCheckBox *dueToggle() const { return m_hasDeadline; }
    QDateEdit *deferPicker() const { return m_scheduled; }
    QDateEdit *duePicker() const { return m_deadline; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }
    QWidget *propertiesBlock() const { return m_propertiesBlock; }
    QWidget *linksBlock() const { return m_linksBlock; }
    QPushButton *openInEditorButton() const { return m_openInEditor; }

Q_SIGNALS:
    // `checkDisk`: whether the presenter is to look for changes made
    // meanwhile by another program first.
    void saveRequested(const ProjectEdit &edit, bool checkDisk);
    void reloadRequested();

private:
    QWidget *buildLeftColumn();
    QWidget *buildRightColumn(const QList<AreaOption> &areas);
    void save();
    void updateFocusPill();
    void updateEnabled();

    ProjectItem m_project;
    QDateTime m_created;
    bool m_isFocus = false;
    bool m_busy = false;
    bool m_overwriteAllowed = false;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_outcome = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QComboBox *m_area = nullptr;
    QToolButton *m_focus = nullptr;
    CaptureHorizonPicker *m_horizon = nullptr;
    QCheckBox *m_hasScheduled = nullptr;
    QDateEdit *m_scheduled = nullptr;
    QCheckBox *m_hasDeadline = nullptr;
    QDateEdit *m_deadline = nullptr;
    QWidget *m_linksBlock = nullptr;
    QWidget *m_propertiesBlock = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_openInEditor = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reload = nullptr;
};
