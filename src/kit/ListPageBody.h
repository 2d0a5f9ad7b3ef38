#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;

// What a list page shows under its header: a line that tells of a failure
// (hidden until there is one), then a busy indicator while the rows load,
// the list of rows, or the page's empty state (a symbol, a title and a line
// of text, centred). The page styles the empty state and fills the list.
class ListPageBody : public QWidget
{
    Q_OBJECT
public:
    // `name` prefixes the object names: "<name>Error", "<name>List" and
    // "<name>Empty".
    explicit ListPageBody(const QString &name, QWidget *parent = nullptr);

    QLabel *notice() const { return m_notice; }
    QListView *list() const { return m_list; }
    QLabel *emptySymbol() const { return m_emptySymbol; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyText() const { return m_emptyText; }

    // Shows `text` as the failure line, or hides the line when it is empty.
    void setNotice(const QString &text);
    // The text of the failure line while it shows; empty otherwise.
    QString noticeText() const;
    void showLoading();
    void showList();
    void showEmpty();
    bool showsEmpty() const;

private:
    QLabel *m_notice;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QListView *m_list;
    QWidget *m_empty;
    QLabel *m_emptySymbol;
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
};
