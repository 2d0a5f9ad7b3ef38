#pragma once

#include <QPointer>
#include <QWidget>

class GTDStore;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QTimer;
class QToolButton;
class SectionsPanelModel;
class SelectionState;

// The content of the Inbox window: a compact overview of the sections store
// with a header and the total, a quick-add field that appends a TODO to the
// GTD root's Inbox.org, the inbox sources while any holds something, the six
// sections as foldable lists of tasks, and a footer that archives the
// finished tasks. A keyboard selection moves on the panel's navigation
// notifications, which the window's keys post. The panel never loads data
// itself; it follows the store's published changes.
class GTDPopoverView : public QWidget
{
    Q_OBJECT
public:
    explicit GTDPopoverView(GTDStore *store, QWidget *parent = nullptr);

    SelectionState *selection() const { return m_selection; }
    SectionsPanelModel *model() const { return m_model; }
    QListView *list() const { return m_list; }

    // The nine navigation operations.
    void navigateDown();
    void navigateUp();
    void navigateNextSection();
    void navigatePrevSection();
    void activateSelection();
    void toggleCurrentFold();
    void jumpToTop();
    void jumpToBottom();
    void focusQuickAdd();

    // Hands the quick-add text to the store (what Return does).
    void submitQuickAdd();
    // Shows a short message under the list (errors of the panel's own writes,
    // actions that are not available here).
    void showStatus(const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildQuickAdd();
    QWidget *buildFooter();
    void observeNotifications();
    void refreshChrome();
    void applyFonts();
    void rowClicked(const QModelIndex &index);
    void rowDoubleClicked(const QModelIndex &index);
    void rowHovered(const QModelIndex &index);
    void openPendingRow();
    void confirmArchive();
    void revealSelection();

    QPointer<GTDStore> m_store;
    SelectionState *m_selection = nullptr;
    SectionsPanelModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_appGlyph = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_taskCount = nullptr;
    QLabel *m_plus = nullptr;
    QLineEdit *m_quickAdd = nullptr;
    QToolButton *m_captureButton = nullptr;
    QToolButton *m_archiveButton = nullptr;
    QLabel *m_keyHints = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_statusTimer = nullptr;
    QTimer *m_clickTimer = nullptr;
    int m_pendingRow = -1;
};
