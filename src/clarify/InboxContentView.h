#pragma once

#include <QPointer>
#include <QWidget>

class AppState;
class InboxListView;
class QLabel;
class QStackedWidget;
class QToolButton;

// The main window's Inbox page: a header with the number of items to
// process and a refresh button, then the inbox list, or the caught-up state
// when halvornd's metrics count no inbox items (never while that count is not
// known). Once the list has loaded, the number above it is the list's own;
// while its inbox is not known there is none. The count comes from the
// application's AppState, which the page reloads after every GTD change.
class InboxContentView : public QWidget
{
    Q_OBJECT
public:
    explicit InboxContentView(AppState *appState, QWidget *parent = nullptr);

    // The list, once the page has needed it (it is built the first time the
    // count is above zero).
    InboxListView *listView() const { return m_list; }
    bool showsCaughtUp() const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshState();
    void restyle();

    QPointer<AppState> m_appState;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_waiting = nullptr;
    QWidget *m_caughtUp = nullptr;
    QLabel *m_caughtUpIcon = nullptr;
    QLabel *m_caughtUpTitle = nullptr;
    QLabel *m_caughtUpLine = nullptr;
    InboxListView *m_list = nullptr;
};
