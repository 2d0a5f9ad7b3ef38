#pragma once

#include "kit/DelegateInfo.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QWidget;

// The sheet that asks who, and what, a task waits for when it moves to
// WAITING. It sends nothing: "Assign" closes it and reports the two answers
// (trimmed of spaces and tabs, none when empty); "Skip" or Escape closes it
// and reports the skip; closing the window any other way reports nothing.
// The configured people are loaded in the background when it opens and are
// offered as quick picks (the first six, while the who field is empty) and
// as suggestions while typing (the first five matches).
class WaitingDelegateSheet : public Sheet
{
    Q_OBJECT
public:
    WaitingDelegateSheet(const QString &taskId, const QString &taskTitle, QWidget *parent = nullptr);

    QString taskId() const { return m_taskId; }
    const QList<DelegateInfo> &delegates() const { return m_delegates; }
    // Sets the people as a load would (tests and the loader).
    void setDelegates(const QList<DelegateInfo> &people);
    QList<DelegateInfo> filteredDelegates() const;
    bool suggestionsShown() const;
    bool quickPicksShown() const;
    QLineEdit *whoField() const { return m_who; }
    QLineEdit *whatField() const { return m_what; }
    QPushButton *assignButton() const { return m_assign; }
    QPushButton *skipButton() const { return m_skip; }
    QListWidget *suggestionList() const { return m_suggestions; }
    QWidget *quickPickRow() const { return m_quickRow; }

    // Starts loading the configured people (config/get) off the GUI thread.
    void loadDelegates();
    // Chooses a suggestion: the name goes into the who field and the list
    // closes until the text changes again.
    void chooseSuggestion(int index);

Q_SIGNALS:
    void assigned(const std::optional<QString> &delegate, const std::optional<QString> &description);
    void skipped();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void assign();
    void skip();
    void onWhoEdited();
    void refresh();
    void rebuildQuickPicks();

    QString m_taskId;
    QList<DelegateInfo> m_delegates;
    bool m_showSuggestions = false;
    bool m_settingFromSuggestion = false;
    bool m_closingWindow = false;
    QLineEdit *m_who = nullptr;
    QLineEdit *m_what = nullptr;
    QListWidget *m_suggestions = nullptr;
    QWidget *m_quickRow = nullptr;
    QScrollArea *m_quickScroll = nullptr;
    QPushButton *m_assign = nullptr;
    QPushButton *m_skip = nullptr;
};
