#pragma once

#include "data/AreaOption.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The sheet in which the user clarifies one inbox item: what kind of action
// it is (NEXT, TODO, WAITING or SOMEDAY), which area it belongs to
// (required), optionally a project of that area, when it is deferred to and
// due, and a note. Clarify sends one "clarify" request through GTDOps on a
// worker thread; halvornd moves the item out of the inbox into the area and
// finds the area's folder itself.
//
// onClarify(true) follows a success; the presenter closes the sheet. A
// failure keeps the sheet open with the user's choices and an error line,
// and calls onClarify(false). onCancel follows Cancel, Ctrl+Escape, Escape or
// closing the window; a request already sent still ends in onClarify.
class ClarifySheet : public Sheet
{
    Q_OBJECT
public:
    ClarifySheet(const TaskItem &task, const QList<AreaOption> &areas, const QList<ProjectOption> &projects,
                 std::function<void(bool)> onClarify, std::function<void()> onCancel, QWidget *parent = nullptr);

    // The action types offered, in order.
    static QStringList states();
    static QString stateLabel(const QString &state);
    static QString stateIcon(const QString &state);
    static QString stateDescription(const QString &state);
    // Every project while no area is chosen, else the projects of that area.
    static QList<ProjectOption> filteredProjects(const QList<ProjectOption> &projects, const QString &areaId);

    QString taskId() const { return m_task.taskId; }
    QString selectedState() const { return m_state; }
    QString selectedAreaId() const;
    QString selectedProjectId() const { return m_projectId; }
    bool isClarifying() const { return m_clarifying; }
    QString errorText() const;

    // The parameters of the request Clarify sends now.
    QJsonObject params() const;
    // What the Clarify button does; nothing while no area is chosen or a
    // request is running.
    void performClarify();
    // Cancels: calls onCancel and closes.
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildStateSection(QWidget *parent);
    void selectState(const QString &state);
    void fillProjects();
    void areaChanged();
    void updateControls();
    // Colours the texts, the segments and the glyphs from the theme around
    // the sheet; runs again when a theme change reaches the open sheet.
    void restyle();

    TaskItem m_task;
    QList<AreaOption> m_areas;
    QList<ProjectOption> m_projects;
    std::function<void(bool)> m_onClarify;
    std::function<void()> m_onCancel;
    QString m_state;
    QString m_projectId;
    bool m_clarifying = false;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_moved = nullptr;
    QButtonGroup *m_stateButtons = nullptr;
    QLabel *m_stateDescription = nullptr;
    QComboBox *m_area = nullptr;
    QWidget *m_areaRequired = nullptr;
    QComboBox *m_project = nullptr;
    QLabel *m_noProjects = nullptr;
    QFormLayout *m_whenForm = nullptr;
    QCheckBox *m_hasScheduled = nullptr;
    QDateEdit *m_scheduled = nullptr;
    QCheckBox *m_hasDeadline = nullptr;
    QDateEdit *m_deadline = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_clarify = nullptr;
};
