#pragma once

#include "checklists/ChecklistTemplate.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QList>

#include <optional>

class QListWidget;
class QPushButton;
class QStackedWidget;

// The small dialog behind the Checklists menu's "Run Checklist...": the
// templates that are not archived, one of which the user opens; opening it
// starts or resumes a run of that checklist in the run sheet on the same
// parent window.
class ChecklistPicker : public Sheet
{
    Q_OBJECT
public:
    explicit ChecklistPicker(QWidget *parent = nullptr);

    // Opens a picker on the parent (or on its own) and returns it.
    static ChecklistPicker *present(QWidget *parent);

    const QList<ChecklistTemplate> &templates() const { return m_templates; }
    bool isLoading() const { return m_isLoading; }
    QListWidget *list() const { return m_list; }
    QPushButton *openButton() const { return m_open; }
    // Opens the run sheet of the row's checklist and closes the picker.
    void openRow(int row);

Q_SIGNALS:
    void templatesLoaded();
    void checklistOpened(QDialog *runSheet);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();

    QList<ChecklistTemplate> m_templates;
    bool m_isLoading = false;
    bool m_loadStarted = false;
    QStackedWidget *m_stack = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_open = nullptr;
};
