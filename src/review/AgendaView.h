#pragma once

#include <QWidget>

class AgendaRowDelegate;
class AgendaRowsModel;
class AgendaViewModel;
class ListPageBody;
class QLabel;
class QListView;
class QPushButton;
class QToolButton;

// The agenda of one day: a header to step through the days (and back to
// today), then the day's sections. It loads the day each time it is shown,
// whenever the day changes and after GTD changes; a part that could not be
// loaded is named above the sections. A double click on a task opens it in
// the tasks window.
class AgendaView : public QWidget
{
    Q_OBJECT
public:
    explicit AgendaView(QWidget *parent = nullptr);

    AgendaViewModel *viewModel() const { return m_viewModel; }
    AgendaRowsModel *rowsModel() const { return m_rows; }
    QListView *listView() const { return m_list; }
    AgendaRowDelegate *rowDelegate() const { return m_delegate; }
    QString failureText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void restyle();

    AgendaViewModel *m_viewModel = nullptr;
    AgendaRowsModel *m_rows = nullptr;
    AgendaRowDelegate *m_delegate = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_todayCaption = nullptr;
    QPushButton *m_today = nullptr;
    ListPageBody *m_body = nullptr;
    QListView *m_list = nullptr;
};
