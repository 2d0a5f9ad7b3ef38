#pragma once

#include "kit/sections/TaskClarifyForm.h"

#include "kit/Sheet.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;

// The sheet that clarifies one inbox item: what it is (one of four action
// states), its area (required), optionally a project of that area, and
// optional defer and due dates; Clarify sends one "gtd"/"clarify" request.
// Areas and projects are read from halvornd each time the sheet opens, in
// the background. A clarify that fails keeps the sheet open with the user's
// choices and the error; one that succeeds calls onDone(true) and closes.
class TaskClarifySheet : public Sheet
{
    Q_OBJECT
public:
    TaskClarifySheet(const QString &taskId, const QString &taskTitle, const QString &currentState,
                     std::function<void(bool)> onDone, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isClarifying() const { return m_clarifying; }
    QString selectedState() const { return m_state; }
    TaskClarifyForm::Choice choice() const;

    // Starts the request (what Clarify does).
    void performClarify();

private:
    void loadData();
    void applyLoaded(std::optional<QList<TaskClarifyForm::Area>> areas,
                     std::optional<QList<TaskClarifyForm::Project>> projects);
    void fillAreas();
    void fillProjects();
    void areaChanged();
    void updateControls();
    QWidget *buildForm();

    QString m_taskId;
    std::function<void(bool)> m_onDone;
    QString m_state;
    QList<TaskClarifyForm::Area> m_areas;
    QList<TaskClarifyForm::Project> m_projects;
    QString m_projectId;
    bool m_loading = true;
    bool m_clarifying = false;

    QStackedWidget *m_stack = nullptr;
    QButtonGroup *m_states = nullptr;
    QComboBox *m_area = nullptr;
    QLabel *m_areaRequired = nullptr;
    QComboBox *m_project = nullptr;
    QLabel *m_noProjects = nullptr;
    QCheckBox *m_hasScheduled = nullptr;
    QDateEdit *m_scheduled = nullptr;
    QCheckBox *m_hasDeadline = nullptr;
    QDateEdit *m_deadline = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_clarify = nullptr;
};
