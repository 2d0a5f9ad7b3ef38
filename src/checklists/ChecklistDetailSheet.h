#pragma once

#include "checklists/Checklist.h"
#include "checklists/ChecklistTemplate.h"
#include "checklists/HistoryEntry.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class ChecklistRunSheet;
class CreateProjectFromChecklistSheet;
class QButtonGroup;
class QFormLayout;
class QLayout;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Theme;

// The read-only sheet of one checklist template: its items as an indented
// outline, its last ten runs, and its file, slug and branches, under three
// segments (Items, History, Settings). It reads the checklist and its
// history by the template's slug, off the GUI thread, each time it is
// shown; it changes nothing itself. Its header opens a run of the checklist
// and the form that makes a project from it, each in the sheet's place.
// Without a template it has no content.
class ChecklistDetailSheet : public Sheet
{
    Q_OBJECT
public:
    enum Tab { ItemsTab = 0, HistoryTab = 1, SettingsTab = 2 };

    ChecklistDetailSheet(const std::optional<ChecklistTemplate> &checklistTemplate, std::function<void()> onSave,
                         QWidget *parent = nullptr);

    const std::optional<ChecklistTemplate> &checklistTemplate() const { return m_template; }
    const std::optional<Checklist> &checklist() const { return m_checklist; }
    const QList<HistoryEntry> &history() const { return m_history; }
    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    // Loads finished so far (tests wait on it).
    int loadCount() const { return m_loadCount; }

    void loadData();
    // Close this sheet and open the run sheet or the project form on the
    // window it was opened over; none without a template.
    ChecklistRunSheet *openRun();
    CreateProjectFromChecklistSheet *openCreateProject();

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildContent(QVBoxLayout *layout);
    // The content's parts: the header with its Done button, the segmented
    // picker, and the three pages the segments show.
    QWidget *buildHeader(const Theme &theme, QPushButton **done);
    QLayout *buildSegments(const Theme &theme);
    QWidget *buildItemsPage();
    QWidget *buildHistoryPage(const Theme &theme);
    QWidget *buildSettingsPage();
    void showData();

    std::optional<ChecklistTemplate> m_template;
    std::function<void()> m_onSave;
    std::optional<Checklist> m_checklist;
    QList<HistoryEntry> m_history;
    int m_selectedTab = ItemsTab;
    int m_loadCount = 0;
    quint64 m_generation = 0;
    QButtonGroup *m_segments = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_itemsStack = nullptr;
    QListWidget *m_items = nullptr;
    QStackedWidget *m_historyStack = nullptr;
    QListWidget *m_historyList = nullptr;
    QFormLayout *m_fileForm = nullptr;
    QVBoxLayout *m_branchRows = nullptr;
};
