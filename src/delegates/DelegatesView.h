#pragma once

#include "data/Delegate.h"

#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QSplitter;
class QStackedWidget;
class QToolButton;
class DelegateDetailExpandedView;
class DelegateListModel;
class DelegatesViewModel;
class NewDelegateSheet;

// The delegates screen: the delegates in a sidebar list beside the detail
// of the selected one. From the sidebar the user adds a delegate (the plus
// button), selects one and deletes one (its context menu or the Delete key,
// always after a confirmation). It loads everything each time it is shown,
// and again after every change halvornd announces while it is shown.
class DelegatesView : public QWidget
{
    Q_OBJECT
public:
    explicit DelegatesView(QWidget *parent = nullptr);

    DelegatesViewModel *viewModel() const { return m_viewModel; }
    QListView *list() const { return m_list; }
    DelegateListModel *listModel() const { return m_model; }
    QToolButton *addButton() const { return m_add; }
    const std::optional<Delegate> &selectedDelegate() const { return m_selected; }
    // The detail shown; none while no delegate is selected.
    DelegateDetailExpandedView *detailView() const { return m_detail; }
    QString errorText() const;
    bool showsMailUnavailable() const;

    void selectDelegate(const std::optional<Delegate> &delegate);
    NewDelegateSheet *openNewDelegateSheet();
    // Asks before deleting; `confirm` answers for the question (tests).
    void confirmDelete(const Delegate &delegate);
    void setConfirmationAnswer(std::optional<bool> answer) { m_confirmationAnswer = answer; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Loads again, once per burst, what halvornd announces as changed.
    void followHalvorndChanges();
    // The page title with the button that adds a delegate.
    QWidget *buildHeader();
    // The delegates list, with the mail and error lines under it.
    QWidget *buildSidebar();
    // The buttons, list and view model, wired to the page.
    void connectSignals();
    void refreshList();
    void refreshDetail();
    void showContextMenu(const QPoint &pos);
    void restyle();

    DelegatesViewModel *m_viewModel = nullptr;
    DelegateListModel *m_model = nullptr;
    std::optional<Delegate> m_selected;
    std::optional<bool> m_confirmationAnswer;
    bool m_syncingSelection = false;

    QSplitter *m_splitter = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_add = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_mailWarning = nullptr;
    QLabel *m_error = nullptr;
    QStackedWidget *m_detailStack = nullptr;
    QLabel *m_placeholder = nullptr;
    DelegateDetailExpandedView *m_detail = nullptr;
};
