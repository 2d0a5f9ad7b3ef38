#pragma once

#include "data/AreaOption.h"
#include "projects/NewProject.h"

#include "kit/ProjectForm.h"
#include "kit/Sheet.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The "Create Project" sheet: the project form with its title, the desired
// outcome, an area and two optional dates. It sends nothing
// itself: Create reports the new project, and the presenter answers with
// finishCreate(), which closes the sheet after a success and otherwise
// shows the error and keeps everything the user typed.
class CreateProjectSheet : public Sheet
{
    Q_OBJECT
public:
    CreateProjectSheet(const QList<AreaOption> &areas, QWidget *parent = nullptr);

    // The record Create would hand on now.
    NewProject newProject() const;
    void finishCreate(bool ok, const QString &error);

    ProjectForm *form() const { return m_form; }
    QLineEdit *titleField() const { return m_form->titleField(); }
    // The description the project is created with, kept as its outcome.
    QPlainTextEdit *outcomeField() const { return m_form->outcomeField(); }
    QComboBox *areaPicker() const { return m_form->areaPicker(); }
    QCheckBox *scheduledToggle() const { return m_form->scheduledToggle(); }
    QCheckBox *deadlineToggle() const { return m_form->deadlineToggle(); }
    QDateEdit *scheduledPicker() const { return m_form->scheduledPicker(); }
    QDateEdit *deadlinePicker() const { return m_form->deadlinePicker(); }
    QPushButton *createButton() const { return m_create; }
    QLabel *errorLabel() const { return m_error; }

Q_SIGNALS:
    void createRequested(const NewProject &project);

private:
    void create();
    void updateEnabled();

    ProjectForm *m_form;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_create;
    bool m_busy = false;
};
