#pragma once

#include "delegates/ContactData.h"
#include "delegates/ContactsFetch.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class ContactRowDelegate;

// The small window in which the user searches the address book and picks
// one contact. Every change of the query searches at once (an empty query
// lists every contact); a later answer replaces an earlier one only when it
// belongs to the newest query. When the address book cannot be read it
// shows that state, not an empty list. The picker never closes itself: its
// presenter does, from onContact or onCancel.
class ContactsPickerViewController : public Sheet
{
    Q_OBJECT
public:
    ContactsPickerViewController(std::function<void(const ContactData &)> onContact, std::function<void()> onCancel,
                                 QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QPushButton *cancelButton() const { return m_cancel; }
    const QList<ContactData> &searchResults() const { return m_results; }
    bool isSearching() const { return m_searching; }
    // What the content area shows: "progress", "empty", "noResults", "list",
    // "noAccess" or "failed".
    QString contentState() const;
    // Picks a listed contact, as its Select button does.
    void select(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // The search field with its magnifying glass and clear button.
    QWidget *buildSearchRow();
    // The stack's pages while searching, before a search and without hits.
    void addStatePages();
    // The hits, with the model and row delegate they show through.
    QListView *buildList();
    // What the picker shows without access to the address book.
    QWidget *buildAccessPage();
    void queryChanged(const QString &query);
    void loadAll();
    void runSearch();
    void apply(int generation, const ContactsFetch &fetch);
    void showContent();
    void restyle();

    std::function<void(const ContactData &)> m_onContact;
    std::function<void()> m_onCancel;
    QList<ContactData> m_results;
    ContactsFetch::Status m_status = ContactsFetch::Status::ok;
    QString m_error;
    bool m_searching = false;
    int m_generation = 0;

    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_glass = nullptr;
    QStackedWidget *m_stack = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_blank = nullptr;
    QLabel *m_noResults = nullptr;
    QListView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
    ContactRowDelegate *m_rowDelegate = nullptr;
    QWidget *m_accessPage = nullptr;
    QLabel *m_accessIcon = nullptr;
    QLabel *m_accessTitle = nullptr;
    QLabel *m_accessState = nullptr;
    QLabel *m_accessHint = nullptr;
    QLabel *m_failed = nullptr;
    QPushButton *m_cancel = nullptr;
};
