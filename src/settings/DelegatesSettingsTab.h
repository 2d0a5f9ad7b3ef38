#pragma once

#include "settings/DelegateItem.h"

#include <QWidget>

#include <functional>
#include <optional>

class AddDelegateSheet;
class ConfigBinding;
class EditDelegateSheet;
class QLabel;
class QListWidget;

// The Delegates tab: the people of the window's configuration record, an
// "Add" sheet (from the address book or by hand), the edit sheet (a click
// on the row or its pencil) and a remove button that asks first. Removals
// change the list only once halvornd has accepted them; a refusal is shown
// under the list.
class DelegatesSettingsTab : public QWidget
{
    Q_OBJECT
public:
    DelegatesSettingsTab(ConfigBinding &config, std::function<void()> onSave, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QLabel *errorLabel() const { return m_error; }
    // Answers "Delete Delegate" instead of asking the user (tests).
    void setConfirmationAnswer(std::optional<bool> answer) { m_confirmationAnswer = answer; }

    AddDelegateSheet *openAddSheet();
    EditDelegateSheet *openEditSheet(const DelegateItem &delegate);
    void removeDelegate(const DelegateItem &delegate);

Q_SIGNALS:
    void delegateRemoved(bool removed);

private:
    void showDelegates();

    ConfigBinding &m_config;
    std::function<void()> m_onSave;
    std::optional<bool> m_confirmationAnswer;
    QListWidget *m_list = nullptr;
    QLabel *m_error = nullptr;
};
