#pragma once

#include "checklists/ChecklistBranch.h"
#include "checklists/ChecklistOperationSheet.h"
#include "checklists/CreateProjectFromChecklistViewModel.h"
#include "checklists/ProjectPreview.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ChecklistService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// The form that turns a checklist into a GTD project, over
// CreateProjectFromChecklistViewModel: the project's title (the checklist's
// to start with), its area, the initial items alone or with chosen branches,
// optional items, free key-value context, the preview of the tasks that
// would be created and skipped, and Create. The model waits on halvornd, so
// its operations run off the GUI thread one at a time; the form copies its
// fields into the model when it hands an operation out and draws the
// model's results when it ends. A refused creation keeps the form open with
// its input and says so.
class CreateProjectFromChecklistSheet : public ChecklistOperationSheet
{
    Q_OBJECT
public:
    CreateProjectFromChecklistSheet(ChecklistService &service, const QString &checklistId, QWidget *parent = nullptr);
    CreateProjectFromChecklistSheet(const QString &checklistId, QWidget *parent = nullptr);
    ~CreateProjectFromChecklistSheet() override;

    static CreateProjectFromChecklistSheet *present(const QString &checklistId, QWidget *parent);

    const QList<ChecklistBranch> &branches() const { return m_branches; }
    const std::optional<ProjectPreview> &preview() const { return m_preview; }
    QString errorText() const;

    QLineEdit *titleField() const { return m_title; }
    QComboBox *areaBox() const { return m_area; }
    QRadioButton *initialOnlyButton() const { return m_initialOnly; }
    QRadioButton *withBranchesButton() const { return m_withBranches; }
    // The check box of each branch, in the checklist's order.
    QList<QCheckBox *> branchBoxes() const { return m_branchBoxes; }
    QCheckBox *optionalBox() const { return m_optional; }
    QListWidget *previewList() const { return m_previewList; }
    QPushButton *createButton() const { return m_create; }
    void addContextField(const QString &key = QString(), const QString &value = QString());

    void createProject();

Q_SIGNALS:
    // halvornd created the project; the sheet closes.
    void projectCreated(const QString &projectId);

protected:
    void startLoading() override;

private:
    struct Result {
        QString title;
        QList<ChecklistBranch> branches;
        QList<CreateProjectFromChecklistViewModel::Area> areas;
        std::optional<ProjectPreview> preview;
        std::optional<QString> projectId;
        bool created = false;
        QString createError;
        // The create went out and no answer came: halvornd may still make it.
        bool unanswered = false;
    };
    enum class Step { Load, Preview, Create };
    // Construction steps: the scrolling body with its form and boxes, and
    // the buttons.
    QWidget *buildBody();
    QLayout *buildForm(QWidget *body);
    QWidget *buildItemsBox(QWidget *body);
    QWidget *buildContextBox(QWidget *body);
    QWidget *buildPreviewBox(QWidget *body);
    QLayout *buildButtons();
    void run(Step step);
    void apply(Step step, const Result &result);
    void copyFieldsToModel();
    void showBranches();
    void showPreview();
    void updateControls();

    std::shared_ptr<CreateProjectFromChecklistViewModel> m_model;
    QList<ChecklistBranch> m_branches;
    QList<CreateProjectFromChecklistViewModel::Area> m_areas;
    std::optional<ProjectPreview> m_preview;
    bool m_loaded = false;
    bool m_previewAgain = false;
    QLineEdit *m_title = nullptr;
    QComboBox *m_area = nullptr;
    QRadioButton *m_initialOnly = nullptr;
    QRadioButton *m_withBranches = nullptr;
    QVBoxLayout *m_branchLayout = nullptr;
    QList<QCheckBox *> m_branchBoxes;
    QCheckBox *m_optional = nullptr;
    QVBoxLayout *m_contextLayout = nullptr;
    QList<std::pair<QLineEdit *, QLineEdit *>> m_contextRows;
    QListWidget *m_previewList = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_create = nullptr;
};
