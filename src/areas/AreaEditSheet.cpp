/*
 * Fills a form with an area's name, description, icon and calendars and writes the edits back.
 * Reading the calendars, rereading the area and saving run in the background, and their results
 * return through runOnMain() and are dropped if the sheet is gone. m_area is the state the edits
 * are compared with; m_selected holds the ticked calendars and outlives the check boxes. A save
 * started by save() ends in finishSave(), or in showConflict() when the area changed elsewhere,
 * after which the user can reload or save over it.
 */
#include "areas/AreaEditSheet.h"

#include "base/L.h"
#include "data/BridgeClient.h"
#include "data/CachedHalvornClient.h"
#include "data/DelegateStore.h"
#include "data/HalvornWriteScope.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/UserText.h"
#include "platform/Dispatch.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QGroupBox *areaEditGroup(const QString &title, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    group->setFlat(false);
    return group;
}

} // namespace

// The area's own calendars appear at once and the others follow from loadCalendars(), so the sheet
// does not wait for the background read. m_area has to be set before showDelegate() and
// showCalendars() run, as both read it.
AreaEditSheet::AreaEditSheet(const AreaInfo &area, QWidget *parent)
    : EditSheetFrame(L::text(QStringLiteral("areas.editArea")), QStringLiteral("areaEdit"), parent)
    , m_area(area)
    , m_selected(area.calendars.begin(), area.calendars.end())
{
    setObjectName(QStringLiteral("areaEditSheet"));
    resize(450, 450);

    QVBoxLayout *form = nullptr;
    // scrollingForm() hands back the form's layout through its second argument; the groups below
    // are added to it.
    QScrollArea *scroll = scrollingForm(this, form);
    QWidget *body = scroll->widget();

    auto *details = areaEditGroup(L::text(QStringLiteral("areas.details")), body);
    auto *fields = new QFormLayout(details);
    m_name = new QLineEdit(area.name, details);
    m_name->setObjectName(QStringLiteral("areaEditName"));
    m_name->setAccessibleName(L::text(QStringLiteral("areas.name")));
    fields->addRow(L::text(QStringLiteral("areas.name")), m_name);
    m_description = new QLineEdit(area.description, details);
    m_description->setObjectName(QStringLiteral("areaEditDescription"));
    m_description->setAccessibleName(L::text(QStringLiteral("areas.description")));
    fields->addRow(L::text(QStringLiteral("areas.description")), m_description);
    m_icon = new QLineEdit(area.icon, details);
    m_icon->setObjectName(QStringLiteral("areaEditIcon"));
    m_icon->setAccessibleName(L::text(QStringLiteral("areas.iconEmoji")));
    fields->addRow(L::text(QStringLiteral("areas.iconEmoji")), m_icon);
    form->addWidget(details);

    auto *delegates = areaEditGroup(QString(), body);
    auto *delegatesLayout = new QVBoxLayout(delegates);
    auto *delegatesHeader = new QHBoxLayout;
    auto *linked = new QLabel(L::text(QStringLiteral("areas.linkedDelegates")), delegates);
    linked->setFont(TextStyle::scaled(13, QFont::DemiBold));
    delegatesHeader->addWidget(linked);
    delegatesHeader->addStretch(1);
    auto *manage = new QLabel(L::text(QStringLiteral("areas.manageInDelegatesView")), delegates);
    manage->setFont(TextStyle::scaled(11, QFont::Medium));
    manage->setForegroundRole(QPalette::PlaceholderText);
    delegatesHeader->addWidget(manage);
    delegatesLayout->addLayout(delegatesHeader);
    m_delegateBox = new QWidget(delegates);
    delegatesLayout->addWidget(m_delegateBox);
    showDelegate();
    // The shared delegate store loads in the background: the row follows
    // once it has.
    DelegateStore::shared().whenLoaded(this, [this] { showDelegate(); });
    form->addWidget(delegates);

    auto *calendars = areaEditGroup(L::text(QStringLiteral("areas.linkedCalendars")), body);
    m_calendarsBox = new QVBoxLayout(calendars);
    form->addWidget(calendars);
    form->addStretch(1);
    setBody(scroll);

    showCalendars(area.calendars);
    loadCalendars();
}

// Runs again when the store has loaded and after a reload, so it builds the row from nothing each
// time.
void AreaEditSheet::showDelegate()
{
    // A copy of the list, because each deletion changes children() itself. The old layout is among
    // them and has to go first: a widget that still has a layout does not take a new one.
    const QObjectList shown = m_delegateBox->children();
    qDeleteAll(shown);
    auto *layout = new QVBoxLayout(m_delegateBox);
    layout->setContentsMargins(0, 0, 0, 0);
    if (const auto delegate = DelegateStore::shared().delegateForArea(m_area.id)) {
        auto *row = new QHBoxLayout;
        auto *person = new QLabel(m_delegateBox);
        person->setPixmap(SymbolIcon::pixmap(QStringLiteral("person.fill"), NamedColor::blue(), 14, devicePixelRatioF()));
        row->addWidget(person);
        auto *name = new QLabel(delegate->name, m_delegateBox);
        name->setObjectName(QStringLiteral("areaEditDelegate"));
        row->addWidget(name);
        // The envelope marks a delegate with at least one linked mail folder.
        if (!delegate->imapFolderIds.isEmpty()) {
            auto *mail = new QLabel(m_delegateBox);
            mail->setPixmap(SymbolIcon::pixmap(QStringLiteral("envelope.fill"), NamedColor::blue(), 12, devicePixelRatioF()));
            row->addWidget(mail);
        }
        row->addStretch(1);
        layout->addLayout(row);
    } else {
        auto *none = new QLabel(L::text(QStringLiteral("areas.noDelegatesLinked")), m_delegateBox);
        none->setObjectName(QStringLiteral("areaEditNoDelegate"));
        none->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(none);
    }
}

// Returns null when no box shows that text. The pointer holds only until the next showCalendars(),
// which deletes the boxes.
QCheckBox *AreaEditSheet::calendarToggle(const QString &title) const
{
    for (QCheckBox *toggle : m_toggles)
        if (toggle->text() == title)
            return toggle;
    return nullptr;
}

// Merges the titles of the configured areas with those the calendar bridge reports. Either source
// may fail without losing the other; if both do, the list is empty and showCalendars() still
// offers the area's own. Areas naming Home and Work and a bridge naming Work and Travel give Home,
// Travel, Work.
void AreaEditSheet::loadCalendars()
{
    QPointer<AreaEditSheet> self(this);
    runInBackground([self] {
        QSet<QString> titles;
        if (const auto areas = CachedHalvornClient::configAreas(false))
            for (const QJsonValue &entry : *areas)
                for (const QJsonValue &title : entry.toObject().value(QStringLiteral("calendars")).toArray())
                    if (title.isString())
                        titles.insert(title.toString());
        if (const auto reply = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("calendars"))) {
            const QJsonValue data = reply->value(QStringLiteral("data"));
            for (const QJsonValue &calendar : data.toObject().value(QStringLiteral("calendars")).toArray()) {
                const QJsonValue title = calendar.toObject().value(QStringLiteral("title"));
                if (title.isString())
                    titles.insert(title.toString());
            }
        }
        QStringList sorted(titles.begin(), titles.end());
        std::sort(sorted.begin(), sorted.end());
        runOnMain(self, [self, sorted] {
            // Tested here and not in the background, since the sheet is destroyed on the GUI
            // thread and could vanish between a test and its use elsewhere.
            if (!self)
                return;
            // The boxes are rebuilt before the signal, so a receiver already finds the new ones.
            self->showCalendars(sorted);
            Q_EMIT self->calendarsLoaded();
        });
    });
}

// Replaces the check boxes without changing m_selected, so ticks made while the calendars were
// still loading survive the rebuild. For the titles Home and Work and an area linked to Gym, the
// boxes are Gym, Home, Work.
void AreaEditSheet::showCalendars(const QStringList &titles)
{
    // The area's own calendars stay offered even when nothing else lists them.
    QStringList all = titles;
    for (const QString &linked : m_area.calendars)
        if (!all.contains(linked))
            all.append(linked);
    std::sort(all.begin(), all.end());
    // Kept so that reload() can rebuild the boxes without asking for the calendars again.
    m_available = all;
    // Deleting a box also takes its item out of the layout; the loop below then clears what is
    // left, such as the label of an empty list.
    qDeleteAll(m_toggles);
    m_toggles.clear();
    while (QLayoutItem *item = m_calendarsBox->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (all.isEmpty()) {
        auto *none = new QLabel(L::text(QStringLiteral("areas.noCalendarsAvailable")));
        none->setObjectName(QStringLiteral("areaEditNoCalendars"));
        none->setForegroundRole(QPalette::PlaceholderText);
        m_calendarsBox->addWidget(none);
        return;
    }
    for (const QString &title : all) {
        auto *toggle = new QCheckBox(UserText::forControl(title));
        // Set before the signal is connected, so filling the list does not run the handler. The
        // handler keeps the title as it came, not the text prepared for the control.
        toggle->setChecked(m_selected.contains(title));
        connect(toggle, &QCheckBox::toggled, this, [this, title](bool on) {
            if (on)
                m_selected.insert(title);
            else
                m_selected.remove(title);
        });
        m_calendarsBox->addWidget(toggle);
        m_toggles.append(toggle);
    }
}

// A set has no fixed order; sorting makes the same ticks give the same list every time.
AreaSave::Values AreaEditSheet::values() const
{
    QStringList calendars(m_selected.begin(), m_selected.end());
    std::sort(calendars.begin(), calendars.end());
    return {m_name->text(), m_description->text(), m_icon->text(), calendars};
}

// The checks that need no reading come first, on the GUI thread; only then is the sheet marked
// busy and the work sent to the background.
void AreaEditSheet::save()
{
    if (m_busy)
        return;
    const AreaSave::Values current = values();
    // Without a change the sheet closes with no write and no saved() signal.
    if (!AreaSave::changesAnything(m_area, current)) {
        accept();
        return;
    }
    // Refused values leave the sheet open and not busy, so the user can correct them and press
    // Save again.
    if (const auto refused = AreaSave::refusal(m_area, current, {})) {
        m_error->setText(*refused);
        m_error->show();
        return;
    }
    m_busy = true;
    m_save->setEnabled(false);
    m_error->hide();
    m_reload->hide();
    QPointer<AreaEditSheet> self(this);
    // The background work gets copies of the area and the values: widgets belong to the GUI
    // thread, and edits made meanwhile must not reach a running save.
    const AreaInfo area = m_area;
    // Once told of a clash, a second Save writes the user's values over it.
    const bool checkDisk = !std::exchange(m_overwriteAllowed, false);
    // Save pressed again after a time-out repeats the same requests, which
    // halvornd answers with their first outcome.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, area, current, checkDisk, key] {
        // Lives to the end of the background work, so the requests of the whole save are made
        // under this one key.
        HalvornWriteScope scope(key);
        if (checkDisk) {
            // The area as configured now: config.yaml may have been edited
            // since the sheet opened.
            if (const auto onDisk = AreaSave::reread(area.id)) {
                // Compares three states: the area as the sheet last took it, as configured now,
                // and as edited. With no clash, or when the area could not be reread, the save
                // goes on.
                const QStringList clashes = AreaSave::conflicts(area, *onDisk, current);
                if (!clashes.isEmpty()) {
                    runOnMain(self, [self, clashes] {
                        if (self)
                            self->showConflict(clashes);
                    });
                    // Leaves before perform(), so nothing is written until the user has chosen.
                    return;
                }
            }
        }
        const AreaSave::Result result = AreaSave::perform(area, current);
        runOnMain(self, [self, result] {
            if (self)
                self->finishSave(result);
        });
    });
}

void AreaEditSheet::showConflict(const QStringList &members)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("name"), QStringLiteral("areas.name")},
        {QStringLiteral("description"), QStringLiteral("areas.description")},
        {QStringLiteral("icon"), QStringLiteral("areas.iconEmoji")},
        {QStringLiteral("calendars"), QStringLiteral("areas.linkedCalendars")},
    };
    QStringList shown;
    for (const QString &member : members)
        shown.append(L::text(names.value(member, member)));
    // Released before the reload is offered, because reload() returns at once while the sheet is
    // busy.
    m_busy = false;
    m_save->setEnabled(true);
    // Good for one save: save() clears it on reading it, so the save after that checks the disk
    // again.
    m_overwriteAllowed = true;
    offerReload(L::format(QStringLiteral("common.changedElsewhere"), {shown.join(QStringLiteral(", "))}));
}

// Replaces the edits in the form with the area as configured now, which also becomes the state
// later saves are compared with.
void AreaEditSheet::reload()
{
    if (m_busy)
        return;
    // Withdrawn before the read, so even if that fails the next save checks for clashes.
    m_overwriteAllowed = false;
    m_busy = true;
    m_save->setEnabled(false);
    QPointer<AreaEditSheet> self(this);
    const QString id = m_area.id;
    runInBackground([self, id] {
        const std::optional<AreaInfo> fresh = AreaSave::reread(id);
        runOnMain(self, [self, fresh] {
            if (!self)
                return;
            self->m_busy = false;
            self->m_save->setEnabled(true);
            // A failed read leaves the form and m_area as they were, with the user's edits intact.
            if (!fresh) {
                self->showError(L::format(QStringLiteral("areas.updateFailed"), {QString()}));
                return;
            }
            // m_area and m_selected change before the two show calls below, which read them.
            // Calendars linked since the last list was made are added from m_area.
            self->m_area = *fresh;
            self->m_name->setText(fresh->name);
            self->m_description->setText(fresh->description);
            self->m_icon->setText(fresh->icon);
            self->m_selected = QSet<QString>(fresh->calendars.cbegin(), fresh->calendars.cend());
            self->showCalendars(self->m_available);
            self->showDelegate();
        });
    });
}

// A failure keeps the sheet open. If its steps were not undone, the key stays in use and the next
// Save repeats the same requests; if they were, or on success, the action is closed.
void AreaEditSheet::finishSave(const AreaSave::Result &result)
{
    m_busy = false;
    m_save->setEnabled(true);
    // Undone steps are to be made again by the next Save, not answered with
    // their first outcome.
    if (result.undone)
        HalvornWriteScope::actionSucceeded(this);
    if (!result.ok) {
        m_error->setText(result.error);
        m_error->show();
        return;
    }
    HalvornWriteScope::actionSucceeded(this);
    // Sent before accept(), so receivers get the new id while the sheet is still open.
    Q_EMIT saved(result.newId);
    accept();
}

#include "moc_AreaEditSheet.cpp"
