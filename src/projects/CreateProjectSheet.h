#pragma once

#include "data/AreaOption.h"
#include "projects/NewProject.h"

#include "kit/ProjectForm.h"
#include "kit/Sheet.h"

#include <QDialog>
#include <QList>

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
    QPushButton *createButton() const { return m_create; }

Q_SIGNALS:
    void createRequested(const NewProject &project);

protected:
    void updateState() override;

private:
    void create();

    ProjectForm *m_form = nullptr;
    QPushButton *m_create = nullptr;
};
