/*
 * Shows halvornd's workspace profiles and carries out what the user does with them. Requests run
 * inside runInBackground and their answers are applied inside runOnMain, behind a QPointer check
 * because the tab may be gone by then. The answers land in m_profiles, m_activeProfile and
 * m_defaultRoot, and showProfiles() and showPath() redraw the widgets from that state. Showing the
 * tab, saving in the editor, removing a profile and a switch that needs no reload all end in
 * loadProfiles(). In the tab's own state an empty profile id stands for the Default entry.
 */
#include "settings/ProfilesSettingsTab.h"

#include "base/AppNotifications.h"
#include "base/L.h"
#include "data/HalvornClient.h"
#include "data/InfoLog.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "settings/ConfigJson.h"
#include "settings/ProfileEditorSheet.h"
#include "settings/ProfileRowDelegate.h"
#include "settings/SecondaryLabel.h"
#include "settings/SettingsForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Gives nothing both when the query fails and when the answer is not a JSON object, so callers
// handle the two alike.
std::optional<QJsonObject> profilesRequest(const QString &cmd, const QJsonObject &params)
{
    const auto data = HalvornClient::query(QStringLiteral("config"), cmd, params);
    if (!data || !data->isObject())
        return std::nullopt;
    return data->toObject();
}
} // namespace

ProfilesSettingsTab::ProfilesSettingsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfilesSettingsTab"));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(L::Settings::workspaceProfiles(), this);
    title->setFont(TextStyle::headline());
    column->addWidget(title);
    column->addWidget(new SecondaryLabel(L::Settings::workspaceProfilesDescription(), this));
    column->addSpacing(8);

    QFormLayout *activeForm = SettingsForm::section(this, L::Settings::activeWorkspace());
    m_progress = new QProgressBar(this);
    // An empty range (0 to 0) makes QProgressBar show a moving busy bar instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    activeForm->addRow(m_progress);
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("profilePicker"));
    m_picker->setAccessibleName(L::Settings::profile());
    activeForm->addRow(L::Settings::profile(), m_picker);
    auto *pathRow = new QWidget(this);
    auto *pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    m_pathIcon = new QLabel(pathRow);
    m_pathIcon->setObjectName(QStringLiteral("profilePathIcon"));
    m_path = new SecondaryLabel(QString(), pathRow);
    m_path->setObjectName(QStringLiteral("profilePath"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pathLayout->addWidget(m_pathIcon);
    pathLayout->addWidget(m_path, 1);
    activeForm->addRow(pathRow);

    QFormLayout *listForm = SettingsForm::section(this, L::Settings::profiles());
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("profileList"));
    m_list->setAccessibleName(L::Settings::profiles());
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    auto *delegate = new ProfileRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    listForm->addRow(m_list);
    m_empty = new SecondaryLabel(L::Settings::noProfilesConfigured(), this);
    m_empty->setObjectName(QStringLiteral("noProfiles"));
    QFont italic = m_empty->font();
    italic.setItalic(true);
    m_empty->setFont(italic);
    listForm->addRow(m_empty);
    m_add = new QPushButton(SymbolIcon::icon(QStringLiteral("plus")), L::Settings::addProfile(), this);
    m_add->setObjectName(QStringLiteral("addProfile"));
    m_add->setAccessibleName(L::Settings::addProfile());
    listForm->addRow(m_add);
    column->addStretch(1);

    connect(m_add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    // activated comes only from the user's choice. showProfiles() clears and refills the picker,
    // and with currentIndexChanged each refill could ask halvornd for a switch.
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { switchProfile(m_picker->itemData(index).toString()); });
    // Finds the profile by the id stored in the row, and returns a copy. The copy matters for
    // removal: the question in deleteProfile() runs an event loop, during which a finished load
    // may replace m_profiles.
    auto profileAt = [this](const QModelIndex &index) -> std::optional<ProfileData> {
        const QString id = index.data(ProfileRowDelegate::ProfileIdRole).toString();
        for (const ProfileData &p : m_profiles)
            if (p.id == id)
                return p;
        return std::nullopt;
    };
    connect(delegate, &ProfileRowDelegate::editRequested, this, [this, profileAt](const QModelIndex &index) {
        if (const auto profile = profileAt(index))
            openEditor(*profile);
    });
    connect(delegate, &ProfileRowDelegate::removeRequested, this, [this, profileAt](const QModelIndex &index) {
        if (const auto profile = profileAt(index))
            deleteProfile(*profile);
    });
    // After the shell restarted halvornd for a switch, show its new state.
    NotificationCenter::instance().observe(AppNotifications::gtdProfileSwitched, this,
                                           [this](const Notification &) { loadProfiles(); });
    // A profile added or changed by another program, as halvornd announces
    // it, shows while the tab is on screen.
    NotificationCenter::instance().observe(AppNotifications::gtdDataDidChange, this, [this](const Notification &) {
        // A hidden tab can skip the change, since showEvent() loads afresh when it is next shown.
        runOnMain(this, [this] {
            if (isVisible())
                loadProfiles();
        });
    });
    // Puts the widgets in their waiting state: m_isLoading starts true and m_hasLoaded false, so
    // the busy bar shows and the picker is hidden until the first answer.
    showProfiles();
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored; they do not reload.
void ProfilesSettingsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        loadProfiles();
}

// A pixmap in a label does not follow the palette by itself, so it is drawn again here. The
// pointer check covers a change that arrives before the constructor has made the icon label.
void ProfilesSettingsTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The folder symbol is drawn in the theme's colours.
    if (event->type() == QEvent::PaletteChange && m_pathIcon)
        showPath();
}

// Loads may overlap, so each takes a number and only the newest one's answer is applied. If load 1
// is still running when a data change starts load 2, answer 1 finds m_generation at 2 and is
// dropped, and m_isLoading stays true until answer 2. A failed request is applied too, as an empty
// list with the Default entry active.
void ProfilesSettingsTab::loadProfiles()
{
    m_isLoading = true;
    showProfiles();
    const quint64 generation = ++m_generation;
    QPointer<ProfilesSettingsTab> self(this);
    runInBackground([self, generation] {
        const auto data = profilesRequest(QStringLiteral("profiles"), {{QStringLiteral("action"), QStringLiteral("list")}});
        QList<ProfileData> profiles;
        QString active;
        if (data) {
            if (const auto entries = ConfigJson::objectList(*data, QStringLiteral("profiles"))) {
                active = ConfigJson::text(*data, QStringLiteral("active_profile"));
                for (const QJsonObject &entry : *entries)
                    profiles.append(ProfileData::fromJson(entry, active));
            }
        }
        runOnMain(self, [self, generation, profiles, active] {
            // The null check has to come first, because the generation is read through self.
            if (!self || generation != self->m_generation)
                return;
            self->m_profiles = profiles;
            self->m_activeProfile = active;
            self->m_isLoading = false;
            self->m_hasLoaded = true;
            self->showProfiles();
            // The Default entry is not among the profiles, so its folder takes a request of its
            // own.
            if (active.isEmpty())
                self->fetchDefaultRoot();
            Q_EMIT self->profilesLoaded();
        });
    });
}

// Rebuilds the picker and the list from scratch out of the stored state, so it may be called at
// any time after the widgets exist.
void ProfilesSettingsTab::showProfiles()
{
    // True only before the first answer. On a reload m_hasLoaded is already true, so the old rows
    // and the picker stay visible.
    const bool waiting = m_isLoading && !m_hasLoaded;
    m_progress->setVisible(waiting);
    m_picker->setVisible(!waiting);
    m_picker->clear();
    m_picker->addItem(SymbolIcon::icon(QStringLiteral("folder")), L::Settings::defaultProfile(), QString());
    for (const ProfileData &p : m_profiles)
        m_picker->addItem(SymbolIcon::icon(p.icon), p.name, p.id);
    // With profiles a and b the entries are Default at 0, a at 1 and b at 2. findData() gives -1
    // for an id that is not listed; max() turns that into 0, since an index of -1 would leave the
    // picker blank.
    m_picker->setCurrentIndex(std::max(0, m_picker->findData(m_activeProfile)));
    // Tests whether a switch is pending, not whether its id is empty: a switch to Default holds an
    // empty string and must disable the picker as well.
    m_picker->setEnabled(!m_switchingProfile);

    m_list->clear();
    for (const ProfileData &p : m_profiles) {
        auto *item = new QListWidgetItem(p.name, m_list);
        item->setData(ProfileRowDelegate::ProfileIdRole, p.id);
        item->setData(ProfileRowDelegate::GtdRootRole, p.gtdRoot);
        item->setData(ProfileRowDelegate::IconRole, p.icon);
        item->setData(ProfileRowDelegate::ActiveRole, p.isActive);
        // The row is painted by the delegate, so the active state has to be put into words for
        // screen readers.
        item->setData(Qt::AccessibleTextRole, p.isActive ? p.name + QStringLiteral(" (") + L::Settings::active() + QLatin1Char(')') : p.name);
    }
    m_list->setVisible(!m_profiles.isEmpty());
    // Three rows give 3 * 48 + 4 = 148 pixels. From five rows on the height stays at 244 and the
    // list scrolls.
    m_list->setFixedHeight(std::min<int>(int(m_profiles.size()), 5) * 48 + 4);
    m_empty->setVisible(m_profiles.isEmpty() && !waiting);
    showPath();
}

// Gives nothing while the default root is unknown, or when the active id is not among the loaded
// profiles; showPath() then hides the row's contents.
std::optional<QString> ProfilesSettingsTab::currentProfileInfo() const
{
    if (m_activeProfile.isEmpty())
        return m_defaultRoot;
    for (const ProfileData &p : m_profiles)
        if (p.id == m_activeProfile)
            return p.gtdRoot;
    return std::nullopt;
}

void ProfilesSettingsTab::showPath()
{
    // Before the first answer m_activeProfile is empty merely because nothing is known yet, which
    // must not be taken for the Default entry.
    const auto info = m_isLoading && !m_hasLoaded ? std::nullopt : currentProfileInfo();
    m_path->setText(info.value_or(QString()));
    m_pathIcon->setPixmap(SymbolIcon::pixmap(QStringLiteral("folder"), ThemeAwareView::themeFor(this).textSecondary(),
                                             14, devicePixelRatioF()));
    m_path->setVisible(info.has_value());
    m_pathIcon->setVisible(info.has_value());
}

// Needs no generation check: currentProfileInfo() reads m_defaultRoot only while the Default entry
// is active, so an answer that arrives after a switch to a named profile does not change the path
// shown. A failed request stores no root, which hides the path.
void ProfilesSettingsTab::fetchDefaultRoot()
{
    QPointer<ProfilesSettingsTab> self(this);
    runInBackground([self] {
        const auto paths = profilesRequest(QStringLiteral("get"), {{QStringLiteral("section"), QStringLiteral("paths")}});
        const auto root = paths ? ConfigJson::optionalText(*paths, QStringLiteral("gtd_root")) : std::nullopt;
        runOnMain(self, [self, root] {
            if (!self)
                return;
            self->m_defaultRoot = root;
            self->showPath();
        });
    });
}

void ProfilesSettingsTab::switchProfile(const QString &id)
{
    // One switch runs at a time, and picking the active profile again sends nothing.
    if (m_switchingProfile || id == m_activeProfile)
        return;
    m_switchingProfile = id;
    m_picker->setEnabled(false);
    QPointer<ProfilesSettingsTab> self(this);
    runInBackground([self, id] {
        // The Default entry's empty id is sent to halvornd as "default".
        const auto data = profilesRequest(QStringLiteral("switch_profile"),
                                          {{QStringLiteral("id"), id.isEmpty() ? QStringLiteral("default") : id}});
        // A failed request counts as no reload, so it takes the branch that loads the list again.
        const bool reload = data && data->value(QStringLiteral("reload_required")).toBool();
        runOnMain(self, [self, id, reload] {
            if (!self)
                return;
            // Has to come before the redraws below, because showProfiles() enables the picker
            // according to this value.
            self->m_switchingProfile.reset();
            if (reload) {
                InfoLog::log(QStringLiteral("[Settings] Profile switched to '%1'").arg(id));
                self->m_activeProfile = id;
                // Each profile carries its own active flag, which the rows and deleteProfile()
                // read, so the flags must move together with m_activeProfile.
                for (ProfileData &p : self->m_profiles)
                    p.isActive = p.id == id;
                // Forgets the root read before the switch; for Default the path stays hidden until
                // fetchDefaultRoot() has its answer.
                self->m_defaultRoot.reset();
                self->showProfiles();
                if (id.isEmpty())
                    self->fetchDefaultRoot();
                // Posted after the tab's own state is updated, so an observer that asks the tab
                // already finds the new profile.
                NotificationCenter::instance().post(AppNotifications::gtdProfileChanged, nullptr,
                                                    {{QStringLiteral("profile"), id}});
            } else {
                // halvornd kept its profile: show the one really active.
                self->loadProfiles();
            }
            Q_EMIT self->switchFinished(reload);
        });
    });
}

// Refuses the active profile here too, for callers that do not come through the row's button. The
// answer to the remove request is not examined; the reload shows whether the profile is gone.
void ProfilesSettingsTab::deleteProfile(const ProfileData &profile, bool confirmed)
{
    if (profile.isActive)
        return;
    if (!confirmed) {
        // Cancel is the default button, so pressing Enter does not remove the profile.
        const auto answer = QMessageBox::question(this, L::Settings::removeProfileTitle(),
                                                  L::Settings::removeProfileMessage(profile.name, profile.gtdRoot),
                                                  QMessageBox::Cancel | QMessageBox::Ok, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    QPointer<ProfilesSettingsTab> self(this);
    // Copied because the background work may outlive the referenced profile.
    const QString id = profile.id;
    runInBackground([self, id] {
        profilesRequest(QStringLiteral("profiles"), {{QStringLiteral("action"), QStringLiteral("remove")},
                                                     {QStringLiteral("id"), id}});
        runOnMain(self, [self] {
            if (self)
                self->loadProfiles();
        });
    });
}

// open() returns at once, with the sheet modal to its window. The sheet deletes itself when
// closed, so the returned pointer is good only until then.
ProfileEditorSheet *ProfilesSettingsTab::openEditor(const std::optional<ProfileData> &profile)
{
    auto *sheet = new ProfileEditorSheet(profile, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &ProfileEditorSheet::saved, this, [this](const QJsonObject &) { loadProfiles(); });
    sheet->open();
    return sheet;
}

#include "moc_ProfilesSettingsTab.cpp"
