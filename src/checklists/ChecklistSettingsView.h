#pragma once

#include "checklists/ChecklistTemplate.h"

#include <QWidget>

#include <optional>

class ChecklistDetailSheet;
class ChecklistRunSheet;
class ChecklistSettingsViewModel;
class ChecklistService;
class ImportChecklistSheet;
class QCheckBox;
class QLabel;
class QLayout;
class QToolButton;
class QListWidget;
class QMenu;
class QStackedWidget;

// The Checklists tab of the settings window: the templates halvornd keeps
// under the GTD root's Checklists folder, optionally with archived ones.
// Run (the run sheet), edit (the template's read-only detail sheet, which
// also offers the project form), archive or
// unarchive, open in the editor, delete after asking; reload; import a new
// checklist from a project. Loads each time the tab is shown.
class ChecklistSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit ChecklistSettingsView(QWidget *parent = nullptr);
    ChecklistSettingsView(ChecklistService &service, QWidget *parent);

    ChecklistSettingsViewModel &viewModel() const { return *m_viewModel; }
    const std::optional<ChecklistTemplate> &selectedTemplate() const { return m_selectedTemplate; }
    // The page shown: "checklistsLoading", "checklistsList" or "checklistsEmpty".
    QWidget *currentContent() const;
    QListWidget *list() const { return m_list; }
    QCheckBox *showArchivedSwitch() const { return m_showArchived; }

    ChecklistDetailSheet *openDetail(const ChecklistTemplate &checklistTemplate);
    ChecklistRunSheet *openRun(const ChecklistTemplate &checklistTemplate);
    ImportChecklistSheet *openImport();
    // Deletes after the confirmation (asked unless confirmed is true).
    void deleteTemplate(const ChecklistTemplate &checklistTemplate, bool confirmed = false);
    QMenu *contextMenuFor(const ChecklistTemplate &checklistTemplate, QWidget *parent);
    // Opens the template's file in the user's terminal editor.
    void openInEditor(const ChecklistTemplate &checklistTemplate);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Construction steps: the header row and the stack's three pages.
    QLayout *buildHeader();
    QWidget *buildLoadingPage();
    QWidget *buildList();
    QWidget *buildEmptyPage();
    void showTemplates();
    // The glyphs drawn in theme colours, again after a theme change.
    void applyThemeGlyphs();
    std::optional<ChecklistTemplate> templateAt(int row) const;

    ChecklistSettingsViewModel *m_viewModel = nullptr;
    std::optional<ChecklistTemplate> m_selectedTemplate;
    QCheckBox *m_showArchived = nullptr;
    QStackedWidget *m_stack = nullptr;
    QListWidget *m_list = nullptr;
    QToolButton *m_reload = nullptr;
    QToolButton *m_import = nullptr;
    QLabel *m_emptySymbol = nullptr;
};
