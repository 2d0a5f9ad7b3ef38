#pragma once

#include "data/AreaOption.h"
#include "projects/NewProject.h"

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

// The "Create Project" sheet: title, an optional description (kept as the
// project's outcome), an area and two optional dates. It sends nothing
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

    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QComboBox *areaPicker() const { return m_area; }
    QCheckBox *scheduledToggle() const { return m_useScheduled; }
    QCheckBox *deadlineToggle() const { return m_useDeadline; }
    QDateEdit *scheduledPicker() const { return m_scheduled; }
    QDateEdit *deadlinePicker() const { return m_deadline; }
    QPushButton *createButton() const { return m_create; }
    QLabel *errorLabel() const { return m_error; }

Q_SIGNALS:
    void createRequested(const NewProject &project);

private:
    void create();
    void updateEnabled();

    QLineEdit *m_title;
    QPlainTextEdit *m_description;
    QComboBox *m_area;
    QCheckBox *m_useScheduled;
    QDateEdit *m_scheduled;
    QCheckBox *m_useDeadline;
    QDateEdit *m_deadline;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_create;
    bool m_busy = false;
};
