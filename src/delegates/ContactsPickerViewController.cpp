/*
 * Runs the contacts picker: a search field above a stack of pages, one of which is visible at a
 * time. Showing the dialog or editing the query starts a background read, and apply stores the
 * reply, rebuilds the rows and lets showContent choose the page. Each read carries a generation
 * number, so only the reply to the latest one is used. The model rows and m_results are filled
 * together and in the same order, which lets select turn a row number into a contact. The picker
 * does not close itself on a choice or on cancel; it only calls the callbacks it was given.
 */
#include "delegates/ContactsPickerViewController.h"

#include "base/L.h"
#include "delegates/ContactRowDelegate.h"
#include "delegates/ContactsManager.h"
#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

ContactsPickerViewController::ContactsPickerViewController(std::function<void(const ContactData &)> onContact,
                                                           std::function<void()> onCancel, QWidget *parent)
    : Sheet(parent)
    , m_onContact(std::move(onContact))
    , m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("contactsPicker"));
    setWindowTitle(L::Contacts::searchContacts());
    setFixedSize(450, 500);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(buildSearchRow());

    m_stack = new QStackedWidget(this);
    // The stack must exist by now, as the builders use it as parent, and these pages must go in
    // before the others: showContent reaches the progress page by index 0.
    addStatePages();
    m_list = buildList();
    m_stack->addWidget(m_list);
    m_accessPage = buildAccessPage();
    m_stack->addWidget(m_accessPage);
    m_failed = new QLabel(m_stack);
    m_failed->setObjectName(QStringLiteral("contactsFailed"));
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->setWordWrap(true);
    m_stack->addWidget(m_failed);
    layout->addWidget(m_stack, 1);

    m_cancel = new QPushButton(L::Common::cancel(), this);
    m_cancel->setObjectName(QStringLiteral("contactsCancel"));
    // Push buttons in a dialog are auto-default, so Return in the search field would otherwise
    // press Cancel as well as run the search.
    m_cancel->setAutoDefault(false);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

    connect(m_search, &QLineEdit::textChanged, this, &ContactsPickerViewController::queryChanged);
    // Return repeats the search even when the text has not changed, which gives the user a way to
    // retry after a failure.
    connect(m_search, &QLineEdit::returnPressed, this, &ContactsPickerViewController::runSearch);
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    // A contact can be chosen with the painted button or by activating the row from the keyboard
    // or mouse. Both end in select with a row number.
    connect(m_rowDelegate, &ContactRowDelegate::selectClicked, this, &ContactsPickerViewController::select);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { select(index.row()); });
    restyle();
    showContent();
}

QWidget *ContactsPickerViewController::buildSearchRow()
{
    auto *searchRow = new QFrame(this);
    searchRow->setObjectName(QStringLiteral("contactsSearchRow"));
    auto *row = new QHBoxLayout(searchRow);
    row->setContentsMargins(8, 8, 8, 8);
    m_glass = new QLabel(searchRow);
    row->addWidget(m_glass);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(QStringLiteral("contactsSearch"));
    m_search->setPlaceholderText(L::Contacts::searchContacts());
    m_search->setAccessibleName(L::Contacts::searchContacts());
    m_search->setFrame(false);
    row->addWidget(m_search, 1);
    m_clear = new QToolButton(searchRow);
    m_clear->setObjectName(QStringLiteral("contactsClear"));
    m_clear->setAutoRaise(true);
    m_clear->setAccessibleName(L::Common::clear());
    m_clear->setToolTip(L::Common::clear());
    m_clear->hide();
    row->addWidget(m_clear);
    return searchRow;
}

void ContactsPickerViewController::addStatePages()
{
    m_progress = new QProgressBar(m_stack);
    // An empty range turns the bar into a busy indicator, as the length of a read is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    auto *progressPage = new QWidget(m_stack);
    auto *progressLayout = new QVBoxLayout(progressPage);
    progressLayout->addWidget(m_progress);
    progressLayout->addStretch(1);
    m_stack->addWidget(progressPage);
    m_blank = new QWidget(m_stack);
    m_stack->addWidget(m_blank);
    m_noResults = new QLabel(L::Contacts::noContactsFound(), m_stack);
    m_noResults->setObjectName(QStringLiteral("contactsNoResults"));
    m_noResults->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noResults->setMargin(12);
    m_stack->addWidget(m_noResults);
}

QListView *ContactsPickerViewController::buildList()
{
    auto *list = new QListView(m_stack);
    list->setObjectName(QStringLiteral("contactsList"));
    list->setAccessibleName(L::Permissions::contactsDisplayName());
    list->setMouseTracking(true);
    // Row heights differ with the lines a contact has, so the view must ask the delegate for each
    // row instead of reusing the first height.
    list->setUniformItemSizes(false);
    // Items of a QStandardItemModel are editable by default; without this a double click could
    // open a text editor over the row.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_model = new QStandardItemModel(this);
    list->setModel(m_model);
    // A view does not take ownership of its delegate or model, so both get a parent here to be
    // freed with the picker.
    m_rowDelegate = new ContactRowDelegate(list);
    list->setItemDelegate(m_rowDelegate);
    return list;
}

QWidget *ContactsPickerViewController::buildAccessPage()
{
    // The permission state of the address book, as the onboarding shows it.
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("contactsNoAccess"));
    auto *access = new QVBoxLayout(page);
    access->setSpacing(8);
    m_accessIcon = new QLabel(page);
    m_accessIcon->setAlignment(Qt::AlignCenter);
    m_accessTitle = new QLabel(L::Permissions::contactsDisplayName(), page);
    m_accessTitle->setAlignment(Qt::AlignCenter);
    m_accessState = new QLabel(L::Permissions::notGrantedMark(), page);
    m_accessState->setObjectName(QStringLiteral("contactsAccessState"));
    m_accessState->setAlignment(Qt::AlignCenter);
    m_accessHint = new QLabel(L::Permissions::contactsPurpose() + QStringLiteral("\n\n") + L::Contacts::accessHint(),
                              page);
    m_accessHint->setAlignment(Qt::AlignCenter);
    m_accessHint->setWordWrap(true);
    access->addStretch(1);
    access->addWidget(m_accessIcon);
    access->addWidget(m_accessTitle);
    access->addWidget(m_accessState);
    access->addWidget(m_accessHint);
    // With one part of stretch above and two below, the block sits a third of the way down the
    // free space.
    access->addStretch(2);
    return page;
}

// Derives the state name from the page actually shown, so it needs no bookkeeping of its own. The
// progress page has no member to compare with and is therefore the fall-through answer.
QString ContactsPickerViewController::contentState() const
{
    QWidget *current = m_stack->currentWidget();
    if (current == m_list)
        return QStringLiteral("list");
    if (current == m_noResults)
        return QStringLiteral("noResults");
    if (current == m_accessPage)
        return QStringLiteral("noAccess");
    if (current == m_failed)
        return QStringLiteral("failed");
    if (current == m_blank)
        return QStringLiteral("empty");
    return QStringLiteral("progress");
}

void ContactsPickerViewController::select(int row)
{
    // An invalid model index has row -1, and a row may no longer exist once the results have been
    // replaced, so the range is checked before m_results is read.
    if (row < 0 || row >= m_results.size() || !m_onContact)
        return;
    m_onContact(m_results.at(row));
}

void ContactsPickerViewController::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time it comes on screen: an empty query and every contact.
    m_search->blockSignals(true);
    // Signals are blocked because a changed text would reach queryChanged and start a read of its
    // own, in addition to the loadAll below. That call is still needed, since clearing an already
    // empty field emits nothing. The clear button is hidden by hand for the same reason:
    // queryChanged does not run here.
    m_search->clear();
    m_search->blockSignals(false);
    m_clear->hide();
    loadAll();
    m_search->setFocus();
}

// The base implementation is not called, so the dialog is not hidden from here, and without an
// onCancel callback nothing happens.
void ContactsPickerViewController::reject()
{
    // Escape answers Cancel; the presenter decides whether the picker closes.
    if (m_onCancel)
        m_onCancel();
}

// Also the path of the clear button: it empties the field, the change arrives here with an empty
// query, and runSearch turns that into loadAll.
void ContactsPickerViewController::queryChanged(const QString &query)
{
    m_clear->setVisible(!query.isEmpty());
    runSearch();
}

void ContactsPickerViewController::loadAll()
{
    // Taking a new number makes every earlier read stale. The counter is shared with runSearch, so
    // a full load and a search can replace each other.
    const int generation = ++m_generation;
    m_searching = true;
    showContent();
    ContactsManager::getAllContacts(this, [this, generation](const ContactsFetch &fetch) { apply(generation, fetch); });
}

void ContactsPickerViewController::runSearch()
{
    const QString query = m_search->text();
    if (query.isEmpty()) {
        loadAll();
        return;
    }
    const int generation = ++m_generation;
    // Set before showContent, which looks at this flag first and would otherwise keep the previous
    // page up while the bridge answers.
    m_searching = true;
    showContent();
    ContactsManager::searchContacts(query, this,
                                    [this, generation](const ContactsFetch &fetch) { apply(generation, fetch); });
}

void ContactsPickerViewController::apply(int generation, const ContactsFetch &fetch)
{
    // Reads may finish out of order. If typing "a" starts generation 5 and "an" starts 6, a late
    // reply to 5 is dropped here. m_searching stays set in that case, because the newer read is
    // still due to clear it.
    if (generation != m_generation)
        return;
    m_searching = false;
    m_status = fetch.status;
    m_error = fetch.error;
    // Anything but ok empties the results, so contacts from an earlier read cannot be selected
    // behind an error page.
    m_results = fetch.status == ContactsFetch::Status::ok ? fetch.contacts : QList<ContactData>();
    m_model->clear();
    for (const ContactData &contact : m_results) {
        auto *item = new QStandardItem;
        item->setData(contact.fullName(), ContactRowDelegate::NameRole);
        // value(0) gives an empty string when there is no address, and the delegate then leaves
        // that line out.
        item->setData(contact.emailAddresses.value(0), ContactRowDelegate::EmailRole);
        item->setData(contact.organizationName, ContactRowDelegate::OrganizationRole);
        // The visible name sits in a custom role that assistive tools do not ask for, so it is
        // repeated under the standard one.
        item->setData(contact.fullName(), Qt::AccessibleTextRole);
        m_model->appendRow(item);
    }
    showContent();
}

// Picks the page by precedence: a running read, missing access, a failure, then the results. The
// order matters because m_status still holds the previous outcome while a new read is running.
void ContactsPickerViewController::showContent()
{
    if (m_searching) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_status == ContactsFetch::Status::noAccess) {
        m_stack->setCurrentWidget(m_accessPage);
        return;
    }
    if (m_status == ContactsFetch::Status::failed) {
        // The error is empty when the bridge did not answer at all; the message then names the
        // bridge itself.
        m_failed->setText(L::Contacts::unavailable(m_error.isEmpty() ? QStringLiteral("halvorn-bridge") : m_error));
        m_stack->setCurrentWidget(m_failed);
        return;
    }
    // An empty result under an empty query shows a blank page, and under a typed query the "no
    // contacts" text. The field's current text can stand for the query of the reply, as a change
    // to it starts a newer read.
    if (m_results.isEmpty())
        m_stack->setCurrentWidget(m_search->text().isEmpty() ? m_blank : static_cast<QWidget *>(m_noResults));
    else
        m_stack->setCurrentWidget(m_list);
}

// Touches widgets from all the builders, so the constructor calls it only once everything exists.
void ContactsPickerViewController::restyle()
{
    const QColor secondary = HomeStyle::secondary(this);
    m_glass->setPixmap(DelegateSymbols::pixmap(QStringLiteral("magnifyingglass"), secondary, 14, this));
    m_clear->setIcon(QIcon(DelegateSymbols::pixmap(QStringLiteral("xmark.circle.fill"), secondary, 14, this)));
    // The row is not kept in a member and is found by its object name. The name must match the one
    // set in buildSearchRow, as the result is used without a null check, and the style rule
    // selects by it too.
    findChild<QFrame *>(QStringLiteral("contactsSearchRow"))
        ->setStyleSheet(QStringLiteral("#contactsSearchRow { background: rgba(128,128,128,26); border-radius: 6px; }"));
    QPalette palette = m_noResults->palette();
    palette.setColor(QPalette::WindowText, secondary);
    m_noResults->setPalette(palette);
    m_accessHint->setPalette(palette);
    m_accessIcon->setPixmap(DelegateSymbols::pixmap(QStringLiteral("person.crop.circle"), secondary, 40, this));
    m_accessTitle->setFont(HomeStyle::font(15, QFont::DemiBold));
    m_accessState->setFont(TextStyle::caption());
    QPalette red = m_accessState->palette();
    red.setColor(QPalette::WindowText, NamedColor::red());
    m_accessState->setPalette(red);
    m_failed->setPalette(red);
}

#include "moc_ContactsPickerViewController.cpp"
