#pragma once

#include <QWidget>

class FocusRowDelegate;
class FocusRowsModel;
class FocusViewModel;
class ListPageBody;
class QLabel;
class QListView;
class QTimer;
class QToolButton;

// The main window's Focus page: the projects marked focus grouped by area,
// each opening onto its open tasks, and the single focus tasks, in two
// foldable sections whose state is kept in the defaults. Stars take an
// item out of focus, state symbols complete a task, a double click opens a
// task in the terminal editor and a right click gives the task menu.
class FocusView : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *areasExpandedKey = "focus.section.areas";
    static constexpr const char *tasksExpandedKey = "focus.section.tasks";

    explicit FocusView(QWidget *parent = nullptr);

    FocusViewModel *viewModel() const { return m_viewModel; }
    FocusRowsModel *rowsModel() const { return m_rows; }
    QListView *listView() const { return m_list; }
    FocusRowDelegate *rowDelegate() const { return m_delegate; }
    QString errorText() const;
    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void restyle();
    void toggleSection(int row);
    void openTask(int row);
    void showContextMenu(const QPoint &pos);

    FocusViewModel *m_viewModel = nullptr;
    FocusRowsModel *m_rows = nullptr;
    FocusRowDelegate *m_delegate = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_refresh = nullptr;
    ListPageBody *m_body = nullptr;
    QListView *m_list = nullptr;
    QTimer *m_reloadTimer = nullptr;
};
