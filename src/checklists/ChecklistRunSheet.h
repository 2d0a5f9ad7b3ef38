#pragma once

#include "checklists/Checklist.h"
#include "checklists/ChecklistOperationSheet.h"
#include "checklists/ChecklistSession.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ChecklistService;
class ChecklistSessionViewModel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The sheet of one run of a checklist, over ChecklistSessionViewModel: it
// resumes the run halvornd keeps for the checklist or starts one, shows its
// lines with check boxes and its progress, ticks lines off and on, refreshes
// the run from halvornd and completes it. Closing it leaves the run open for
// the next time. The model waits on halvornd, so every operation runs off
// the GUI thread, one at a time; the sheet draws copies of the model's state
// taken when an operation ends. A tick that halvornd does not confirm leaves
// the line as it was and shows the reason.
class ChecklistRunSheet : public ChecklistOperationSheet
{
    Q_OBJECT
public:
    // `checklistId` is the checklist's id or slug.
    ChecklistRunSheet(ChecklistService &service, const QString &checklistId, QWidget *parent = nullptr);
    ChecklistRunSheet(const QString &checklistId, QWidget *parent = nullptr);
    ~ChecklistRunSheet() override;

    // Opens a run sheet on the parent, deleted when closed.
    static ChecklistRunSheet *present(const QString &checklistId, QWidget *parent);

    const QString &checklistId() const { return m_checklistId; }
    const std::optional<Checklist> &checklist() const { return m_checklist; }
    const std::optional<ChecklistSession> &session() const { return m_session; }
    const std::optional<QString> &error() const { return m_error; }
    QListWidget *list() const { return m_list; }
    QPushButton *completeButton() const { return m_complete; }
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *errorLabel() const { return m_errorLabel; }

    // Ticks the run line of the checklist item on or off.
    void toggleItem(const QString &itemId);
    void refresh();
    void complete();

Q_SIGNALS:
    // halvornd confirmed the completion; the sheet closes.
    void runCompleted();

protected:
    void startLoading() override;

private:
    struct State {
        std::optional<Checklist> checklist;
        std::optional<ChecklistSession> session;
        std::optional<QString> error;
    };
    void run(std::function<bool(ChecklistSessionViewModel &)> operation);
    void apply(const State &state, bool completed);
    void showState();
    void itemChanged(QListWidgetItem *item);

    QString m_checklistId;
    std::shared_ptr<ChecklistSessionViewModel> m_model;
    std::optional<Checklist> m_checklist;
    std::optional<ChecklistSession> m_session;
    std::optional<QString> m_error;
    bool m_filling = false;
    QLabel *m_title = nullptr;
    QLabel *m_started = nullptr;
    QLabel *m_progressText = nullptr;
    QProgressBar *m_progress = nullptr;
    QStackedWidget *m_stack = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_complete = nullptr;
};
