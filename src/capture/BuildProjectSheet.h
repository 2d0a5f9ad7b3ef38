#pragma once

#include "capture/GTDAreaRef.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QComboBox;
class Theme;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// Turns an existing task into a project: the user names it (the task's
// title to start with), may state its outcome, picks its area and lists at
// least one next action with a state each. Build rewrites the task into a
// project in place (same id) and creates each action under it, off the GUI
// thread. When halvornd refuses the conversion nothing more is sent and the
// sheet stays open with everything typed; actions it did not create stay
// listed for another try.
class BuildProjectSheet : public Sheet
{
    Q_OBJECT

public:
    BuildProjectSheet(const QString &taskId, const QString &taskTitle, const QString &taskAreaId,
                      std::function<void()> onSave, QWidget *parent = nullptr);

    static QStringList actionStates();
    QList<QPair<QString, QString>> actions() const { return m_actions; }
    QString areaId() const { return m_areaId; }
    bool isBuilding() const { return m_building; }

    void addTask();
    void buildProject();

Q_SIGNALS:
    void areasLoaded();
    void buildFinished(bool done);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The parts of the sheet, top to bottom: the project's name, outcome
    // and area; the next actions listed so far; the row that adds one; the
    // footer with its hint, error line and buttons.
    void buildProjectFields(QVBoxLayout *content, const QString &taskTitle);
    QVBoxLayout *buildActionList(const Theme &theme);
    QWidget *buildNewActionRow(const Theme &theme);
    void buildFooter(QVBoxLayout *stack, const Theme &theme);
    void loadAreas();
    void rebuildAreas();
    void rebuildActions();
    void refresh();
    void setNewTaskState(const QString &state);

    QString m_taskId;
    QString m_areaId;
    std::function<void()> m_onSave;
    QList<GTDAreaRef> m_areas;
    QList<QPair<QString, QString>> m_actions;
    // One key per action, by its place in m_actions: the request ids of its
    // create, kept while it is listed, so that a retry after a time-out
    // repeats them also when another action has the same title and state.
    QStringList m_actionKeys;
    QString m_newTaskState = QStringLiteral("TODO");
    bool m_building = false;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_outcome = nullptr;
    QComboBox *m_areaMenu = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_hintRow = nullptr;
    QVBoxLayout *m_actionRows = nullptr;
    QToolButton *m_stateMenu = nullptr;
    QLineEdit *m_newTask = nullptr;
    QToolButton *m_add = nullptr;
    QLabel *m_footerHint = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_build = nullptr;
    QWidget *m_content = nullptr;
};
