/*
 * Builds a modal form for editing one delegate and saves it only after comparing it with the
 * stored record. The constructor fills the widgets from the delegate, while two id sets hold the
 * chosen projects and folders as the user works. Save gathers a new delegate from both, rereads
 * the stored record in the background and returns to the main thread to look for clashes. Without
 * a clash the merged record goes to the save callback, whose outcome closes the sheet or shows an
 * error. With one the sheet stays open, and the user can save again to overwrite or reload the
 * stored values.
 */
#include "delegates/DelegateEditSheet.h"

#include "base/L.h"
#include "data/DelegateStore.h"
#include "data/HalvornWriteScope.h"
#include "delegates/DelegateRules.h"
#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "kit/ReadableLabel.h"
#include "kit/SheetHeader.h"
#include "kit/TextStyle.h"
#include "kit/UserText.h"
#include "kit/sections/IMAPFolderPicker.h"
#include "platform/Dispatch.h"

#include <QCheckBox>
#include <QHash>
#include <QSignalBlocker>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

QLabel *editSheetSectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = TextStyle::headline();
    label->setFont(font);
    return label;
}

// A caption in the secondary grey as it reads on the sheet, again after a
// change of theme.
QLabel *editSheetSecondary(const QString &text, QWidget *parent)
{
    return new ReadableLabel(text, NamedColor::secondary(), parent);
}

} // namespace

// The delegate passed in fills the form and stays in m_delegate as the baseline for later
// comparisons. The two id sets start from its lists, including ids that no listed project or
// folder matches, so those links survive a save.
DelegateEditSheet::DelegateEditSheet(const Delegate &delegate, const QList<AreaEntry> &areas,
                                     const QList<ProjectEntry> &projects, const QList<IMAPLinkedFolder> &imapFolders,
                                     SaveAction onSave, QWidget *parent)
    : Sheet(parent)
    , m_delegate(delegate)
    , m_areas(areas)
    , m_projects(projects)
    , m_imapFolders(imapFolders)
    , m_onSave(std::move(onSave))
    , m_selectedProjectIds(delegate.projectIds.begin(), delegate.projectIds.end())
    , m_linkedFolderIds(delegate.imapFolderIds.begin(), delegate.imapFolderIds.end())
{
    setObjectName(QStringLiteral("delegateEditSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L::Delegates::editDelegateSheet(delegate.name));
    resize(480, 620);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new SheetHeader(nullptr, L::Delegates::editDelegateSheet(delegate.name), this);
    header->titleLabel()->setObjectName(QStringLiteral("editSheetTitle"));
    outer->addWidget(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 4, 16, 16);
    layout->setSpacing(8);
    addNameSection(form, layout);
    layout->addSpacing(12);
    addAreaSection(form, layout);
    layout->addSpacing(12);
    addProjectsSection(form, layout);
    layout->addSpacing(12);
    addFoldersSection(form, layout);
    layout->addSpacing(12);
    addNotesSection(form, layout);
    layout->addStretch(1);
    scroll->setWidget(form);
    // The stretch of 1 gives spare height to the form, so the header and footer stay in place
    // while the middle scrolls.
    outer->addWidget(scroll, 1);

    // Has to follow addNameSection, since the footer connects to m_name.
    buildFooter(outer);
    // Fills the folder rows for the first time; it needs the m_folderLayout that addFoldersSection
    // created.
    rebuildFolders();
}

void DelegateEditSheet::addNameSection(QWidget *form, QVBoxLayout *layout)
{
    layout->addWidget(editSheetSectionTitle(L::Delegates::basicInfo(), form));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(L::Common::name(), form));
    m_name = new QLineEdit(m_delegate.name, form);
    m_name->setObjectName(QStringLiteral("editDelegateName"));
    m_name->setAccessibleName(L::Common::name());
    nameRow->addWidget(m_name, 1);
    layout->addLayout(nameRow);
}

void DelegateEditSheet::addAreaSection(QWidget *form, QVBoxLayout *layout)
{
    // Primary area; an area id that names no listed area stays chosen.
    layout->addWidget(editSheetSectionTitle(L::Delegates::primaryArea(), form));
    auto *areaRow = new QHBoxLayout;
    areaRow->addWidget(new QLabel(L::Common::area(), form));
    m_area = new QComboBox(form);
    m_area->setObjectName(QStringLiteral("editDelegateArea"));
    m_area->setAccessibleName(L::Common::area());
    // The empty id stands for no area; editedDelegate reads it back as an unset areaId.
    m_area->addItem(L::Common::none(), QString());
    for (const AreaEntry &area : m_areas)
        m_area->addItem(area.icon + QLatin1Char(' ') + area.name, area.id);
    const QString currentArea = m_delegate.areaId.value_or(QString());
    int index = m_area->findData(currentArea);
    // With areas a1 and a2 and a delegate in a9, the box holds none, a1 and a2, so findData gives
    // -1. The raw id is then added as a fourth row and index 3 is chosen. Without that row nothing
    // would be selected and a save would drop the area.
    if (index < 0) {
        m_area->addItem(currentArea, currentArea);
        index = m_area->count() - 1;
    }
    m_area->setCurrentIndex(index);
    areaRow->addWidget(m_area, 1);
    layout->addLayout(areaRow);
}

void DelegateEditSheet::addProjectsSection(QWidget *form, QVBoxLayout *layout)
{
    // Linked projects, grouped by area.
    layout->addWidget(editSheetSectionTitle(L::Delegates::linkedProjects(), form));
    // No switches are made here, so m_selectedProjectIds keeps the delegate's ids and a save still
    // sends them.
    if (m_projects.isEmpty()) {
        layout->addWidget(editSheetSecondary(L::Delegates::noProjectsAvailable(), form));
        return;
    }
    for (const ProjectGroup &group : DelegateRules::projectGroups(m_projects, m_areas)) {
        m_groupHeadings.append(group.heading);
        auto *heading = editSheetSecondary(group.heading, form);
        heading->setFont(TextStyle::caption());
        layout->addWidget(heading);
        for (const ProjectEntry &project : group.projects) {
            auto *box = new QCheckBox(UserText::forControl(OrgInlineText::shown(project.title)), form);
            box->setObjectName(QStringLiteral("projectSwitch"));
            // Set before toggled is connected, so filling in the first state does not run the
            // handler.
            box->setChecked(m_selectedProjectIds.contains(project.id));
            const QString id = project.id;
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
                if (on)
                    m_selectedProjectIds.insert(id);
                else
                    m_selectedProjectIds.remove(id);
            });
            // Kept by project id so that reload can set the switches again.
            m_projectSwitches.insert(id, box);
            layout->addWidget(box);
        }
    }
}

void DelegateEditSheet::addFoldersSection(QWidget *form, QVBoxLayout *layout)
{
    layout->addWidget(editSheetSectionTitle(L::Delegates::emailFolders(), form));
    m_folderRows = new QWidget(form);
    m_folderLayout = new QVBoxLayout(m_folderRows);
    m_folderLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_folderRows);
    auto *addFolder = new QPushButton(L::Delegates::addEmailFolder(), form);
    addFolder->setObjectName(QStringLiteral("addEmailFolder"));
    addFolder->setIcon(QIcon(DelegateSymbols::pixmap(QStringLiteral("plus"), HomeStyle::primary(this), 14, this)));
    // Push buttons in a dialog are auto-default, so Enter in the name field could otherwise press
    // this one.
    addFolder->setAutoDefault(false);
    connect(addFolder, &QPushButton::clicked, this, [this] {
        QPointer<DelegateEditSheet> self(this);
        auto *picker = new IMAPFolderPicker(
            [self](const IMAPLinkedFolder &folder) {
                if (self)
                    self->addFolder(folder);
            },
            this);
        // The picker is opened without blocking and frees itself when closed. Its callback can
        // therefore run well after this handler has returned, which is why it holds a guarded
        // pointer to the sheet.
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->open();
    });
    layout->addWidget(addFolder, 0, Qt::AlignLeft);
}

void DelegateEditSheet::addNotesSection(QWidget *form, QVBoxLayout *layout)
{
    layout->addWidget(editSheetSectionTitle(L::Delegates::notes(), form));
    m_notes = new QPlainTextEdit(m_delegate.notes.value_or(QString()), form);
    m_notes->setObjectName(QStringLiteral("editDelegateNotes"));
    m_notes->setAccessibleName(L::Delegates::notes());
    m_notes->setMinimumHeight(100);
    // Tab moves on to the next control instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    layout->addWidget(m_notes);
}

void DelegateEditSheet::buildFooter(QVBoxLayout *outer)
{
    QHBoxLayout *footer = Sheet::addFooterRow(outer);
    m_error = addErrorLine(footer, QStringLiteral("editSheetError"));
    m_reload = new QPushButton(L::text(QStringLiteral("common.reload")), this);
    m_reload->setObjectName(QStringLiteral("editSheetReload"));
    m_reload->setAutoDefault(false);
    m_reload->hide();
    footer->addWidget(m_reload);
    connect(m_reload, &QPushButton::clicked, this, &DelegateEditSheet::reload);
    m_save = addButtons(footer, L::Common::save(), QStringLiteral("editSheetSave"), QStringLiteral("editSheetCancel"));
    m_cancel = Sheet::cancelButton();
    connect(m_save, &QPushButton::clicked, this, &DelegateEditSheet::save);
    // Typing a name clears only the message about a missing name. A clash or a failed save stays
    // on screen, because editing the name does not settle it.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        if (m_error->text() == L::Delegates::nameRequired())
            m_error->hide();
    });
}

// Gives the linked folders in the order of m_imapFolders, each id once. A linked id that matches
// no folder there is left out and gets no row, but it stays in m_linkedFolderIds and is still
// saved.
QStringList DelegateEditSheet::listedFolderIds() const
{
    QStringList ids;
    for (const IMAPLinkedFolder &folder : m_imapFolders) {
        if (m_linkedFolderIds.contains(folder.id()) && !ids.contains(folder.id()))
            ids.append(folder.id());
    }
    return ids;
}

QString DelegateEditSheet::errorText() const
{
    // Qt counts a widget as visible only when its ancestors are too, so this is empty until the
    // sheet itself is shown, even if an error has been set.
    return m_error->isVisible() ? m_error->text() : QString();
}

// Builds the delegate from the widgets and id sets without changing the sheet. For example, if the
// delegate has projects C and A, the list runs A, B, C, and the user clears A and ticks B, the
// first loop keeps C and the second appends B, giving C, B.
Delegate DelegateEditSheet::editedDelegate() const
{
    Delegate edited;
    edited.id = m_delegate.id;
    edited.name = m_name->text();
    const QString area = m_area->currentData().toString();
    if (!area.isEmpty())
        edited.areaId = area;
    // Kept in the delegate's order, then the newly chosen ones in list order,
    // so a save without changes sends the lists as they were.
    for (const QString &id : m_delegate.projectIds) {
        if (m_selectedProjectIds.contains(id) && !edited.projectIds.contains(id))
            edited.projectIds.append(id);
    }
    for (const ProjectEntry &project : m_projects) {
        if (m_selectedProjectIds.contains(project.id) && !edited.projectIds.contains(project.id))
            edited.projectIds.append(project.id);
    }
    // The form has no control for these ids, so they are carried over unchanged; leaving them out
    // would look like the user had removed them.
    edited.emailFolderIds = m_delegate.emailFolderIds;
    for (const QString &id : m_delegate.imapFolderIds) {
        if (m_linkedFolderIds.contains(id) && !edited.imapFolderIds.contains(id))
            edited.imapFolderIds.append(id);
    }
    // A QSet has no fixed order, so newly linked folders are sorted by id to give the same list
    // for the same choice.
    QStringList added(m_linkedFolderIds.begin(), m_linkedFolderIds.end());
    added.sort();
    for (const QString &id : added) {
        if (!edited.imapFolderIds.contains(id))
            edited.imapFolderIds.append(id);
    }
    const QString notes = m_notes->toPlainText();
    if (!notes.isEmpty())
        edited.notes = notes;
    return edited;
}

// A folder that is already linked changes nothing, and its rows are not rebuilt.
void DelegateEditSheet::addFolder(const IMAPLinkedFolder &folder)
{
    if (m_linkedFolderIds.contains(folder.id()))
        return;
    m_linkedFolderIds.insert(folder.id());
    rebuildFolders();
}

void DelegateEditSheet::removeFolder(const QString &folderId)
{
    m_linkedFolderIds.remove(folderId);
    rebuildFolders();
}

void DelegateEditSheet::rebuildFolders()
{
    // takeAt hands over the layout item but not the widget inside it, so each is freed separately.
    // The widget must wait for deleteLater, because this can run from a click on the remove button
    // in that very row, and deleting it at once would destroy the button while it is still
    // emitting.
    while (QLayoutItem *item = m_folderLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QStringList ids = listedFolderIds();
    if (ids.isEmpty()) {
        auto *none = editSheetSecondary(L::Delegates::noEmailFoldersLinked(), m_folderRows);
        none->setObjectName(QStringLiteral("noEmailFoldersLinked"));
        m_folderLayout->addWidget(none);
        return;
    }
    for (const QString &id : ids) {
        // The search always finds a folder, since listedFolderIds took the ids from this same
        // list; the iterator is used below without a check on that ground.
        const auto folder = std::find_if(m_imapFolders.begin(), m_imapFolders.end(),
                                         [&](const IMAPLinkedFolder &f) { return f.id() == id; });
        auto *row = new QWidget(m_folderRows);
        row->setObjectName(QStringLiteral("linkedFolderRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto *names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(new QLabel(folder->mailbox.name, row));
        auto *account = editSheetSecondary(folder->account.displayName(), row);
        account->setFont(TextStyle::caption());
        names->addWidget(account);
        line->addLayout(names);
        line->addStretch(1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removeFolder"));
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(DelegateSymbols::pixmap(QStringLiteral("xmark"), NamedColor::red(), 12, this)));
        remove->setAccessibleName(L::Common::delete_());
        // The id is captured by copy because the list it comes from is gone once this method
        // returns.
        connect(remove, &QToolButton::clicked, this, [this, id] { removeFolder(id); });
        line->addWidget(remove);
        m_folderLayout->addWidget(row);
    }
}

void DelegateEditSheet::showError(const QString &message)
{
    m_error->setText(message);
    m_error->show();
}

// Runs in steps: check the name, lock the button, reread the record in the background, then
// continue in finishCheck and send. m_saving stays set throughout and is cleared only by a clash
// or by the outcome of the write.
void DelegateEditSheet::save()
{
    if (m_saving)
        return;
    // A snapshot taken now. The fields stay editable while the record is reread, and what is typed
    // in that time is not part of this save.
    const Delegate edited = editedDelegate();
    // Trimming serves only this test, so a name of spaces is refused while an accepted name is
    // sent as typed.
    if (edited.name.trimmed().isEmpty()) {
        showError(L::Delegates::nameRequired());
        m_name->setFocus();
        return;
    }
    // Without a save callback the sheet just closes as accepted, and nothing is written.
    if (!m_onSave) {
        accept();
        return;
    }
    m_saving = true;
    m_save->setEnabled(false);
    m_error->hide();
    m_reload->hide();
    // Once told of a clash, a second Save writes the user's values over it.
    const bool check = !std::exchange(m_overwriteAllowed, false);
    QPointer<DelegateEditSheet> self(this);
    const QString id = m_delegate.id;
    runInBackground([self, id, edited, check] {
        // The record as halvornd holds it now: another window or a hand edit
        // of config.yaml may have changed it since the sheet opened.
        const std::optional<Delegate> current = DelegateStore::shared().reread(id);
        runOnMain(self, [self, current, edited, check] {
            if (self)
                self->finishCheck(current, edited, check);
        });
    });
}

void DelegateEditSheet::finishCheck(const std::optional<Delegate> &current, const Delegate &edited, bool checked)
{
    if (!current) {
        // Unread or gone: halvornd answers the write itself.
        send(edited);
        return;
    }
    // Compares three records: the baseline the form was filled from, the stored one and the edited
    // one. When the user has chosen to overwrite, checked is false and the empty list leads
    // straight to the write.
    const QStringList clashes = checked ? DelegateStore::conflicts(m_delegate, *current, edited) : QStringList();
    if (clashes.isEmpty()) {
        // Built on the record just read rather than on the form alone, with the baseline passed
        // along to tell which values the user changed.
        send(DelegateStore::withChanges(*current, m_delegate, edited));
        return;
    }
    static const QHash<QString, QString> names{
        {QStringLiteral("name"), L::Common::name()},
        {QStringLiteral("area_id"), L::Common::area()},
        {QStringLiteral("project_ids"), L::Delegates::linkedProjects()},
        {QStringLiteral("email_folder_ids"), L::Delegates::emailFolders()},
        {QStringLiteral("imap_folder_ids"), L::Delegates::emailFolders()},
        {QStringLiteral("notes"), L::Delegates::notes()},
    };
    QStringList shown;
    for (const QString &member : clashes) {
        const QString name = names.value(member, member);
        // Both folder members share one title, so clashes in name, email_folder_ids and
        // imap_folder_ids are shown as two titles, not three.
        if (!shown.contains(name))
            shown.append(name);
    }
    // No write follows on this path, so the lock is released here; otherwise both save and reload
    // would return at once.
    m_saving = false;
    m_save->setEnabled(true);
    m_overwriteAllowed = true;
    // Kept so that reload can fill the form from the record that clashed, without reading it
    // again.
    m_current = current;
    showError(L::format(QStringLiteral("common.changedElsewhere"), {shown.join(QStringLiteral(", "))}));
    m_reload->show();
}

void DelegateEditSheet::reload()
{
    // While a save is under way m_delegate must not change, because finishCheck still compares
    // against it.
    if (m_saving || !m_current)
        return;
    // Taking the stored values withdraws the permission to overwrite, so the next Save checks for
    // clashes again.
    m_overwriteAllowed = false;
    m_reload->hide();
    m_error->hide();
    // The stored record becomes the new baseline, and every field below is filled from it.
    // Emptying m_current means a second call does nothing until another clash.
    m_delegate = *std::exchange(m_current, std::nullopt);
    m_name->setText(m_delegate.name);
    const QString area = m_delegate.areaId.value_or(QString());
    int index = m_area->findData(area);
    if (index < 0) {
        m_area->addItem(area, area);
        index = m_area->count() - 1;
    }
    m_area->setCurrentIndex(index);
    m_selectedProjectIds = QSet<QString>(m_delegate.projectIds.cbegin(), m_delegate.projectIds.cend());
    for (auto it = m_projectSwitches.cbegin(); it != m_projectSwitches.cend(); ++it) {
        // The set already holds the new ids, and the switches are only brought into line with it,
        // so their toggled handlers are kept from running.
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(m_selectedProjectIds.contains(it.key()));
    }
    m_linkedFolderIds = QSet<QString>(m_delegate.imapFolderIds.cbegin(), m_delegate.imapFolderIds.cend());
    rebuildFolders();
    m_notes->setPlainText(m_delegate.notes.value_or(QString()));
}

void DelegateEditSheet::send(const Delegate &toSave)
{
    QPointer<DelegateEditSheet> self(this);
    // The write goes out with the sheet's action key: Save pressed again
    // after a time-out repeats the same request, answered with its first
    // outcome.
    HalvornWriteScope scope(HalvornWriteScope::keyOf(this));
    // The call is made while scope is alive, so the write falls under the sheet's key. The outcome
    // may arrive after the sheet is gone, hence the guarded pointer.
    m_onSave(toSave, [self](const HalvornOutcome &outcome) {
        if (!self)
            return;
        // Unlocked before the outcome is examined, so after a failure the sheet stays open with
        // the user's values and Save can be pressed again.
        self->m_saving = false;
        self->m_save->setEnabled(true);
        if (outcome.success) {
            HalvornWriteScope::actionSucceeded(self);
            self->accept();
            return;
        }
        // Not answered is not refused: halvornd may still save it.
        if (outcome.unanswered)
            self->showError(L::text(QStringLiteral("delegates.saveUnanswered")));
        else
            self->showError(L::Delegates::saveFailed(outcome.error.value_or(L::text(QStringLiteral("common.unknownError")))));
    });
}

#include "moc_DelegateEditSheet.cpp"
