#pragma once

#include "checklists/ConvertibleProject.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The sheet that turns a project into a new checklist template. It lists the
// projects halvornd offers for it (at least three tasks), lets the user give
// the checklist a slug and a title, and asks halvornd to build it. A
// successful import calls onImport and closes; a failed one keeps
// everything the user chose and typed and shows halvornd's reason.
// Requests run off the GUI thread.
class ImportChecklistSheet : public Sheet
{
    Q_OBJECT
public:
    explicit ImportChecklistSheet(std::function<void()> onImport, QWidget *parent = nullptr);

    const QList<ConvertibleProject> &convertibleProjects() const { return m_projects; }
    std::optional<QString> selectedProject() const;
    void selectProject(const std::optional<QString> &projectId);
    bool isLoading() const { return m_isLoading; }
    bool isImporting() const { return m_isImporting; }
    QString errorText() const;

    void loadProjects();
    void importChecklist();

    QComboBox *projectPicker() const { return m_picker; }
    QLineEdit *slugField() const { return m_slug; }
    QLineEdit *titleField() const { return m_title; }
    QPushButton *importButton() const { return m_import; }

Q_SIGNALS:
    void projectsLoaded();
    void importFinished(bool success);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateState() override;

    std::function<void()> m_onImport;
    QList<ConvertibleProject> m_projects;
    bool m_isLoading = false;
    bool m_isImporting = false;
    bool m_loadStarted = false;
    QStackedWidget *m_stack = nullptr;
    QComboBox *m_picker = nullptr;
    QLineEdit *m_slug = nullptr;
    QLineEdit *m_title = nullptr;
    QPushButton *m_import = nullptr;
    QLabel *m_error = nullptr;
};
