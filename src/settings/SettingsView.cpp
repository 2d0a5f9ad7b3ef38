/*
 * Builds the settings window and moves the configuration between the daemon and the tabs. Loads
 * and saves run on a worker and come back to the main thread, where all members are changed. Two
 * copies of the record carry the logic: m_config holds the one the tabs edit, m_saved the one the
 * daemon is known to have, and a save sends the text fields in which they differ. Both outcomes
 * end in showStatus, which picks the one message to display.
 */
#include "settings/SettingsView.h"

#include "base/L.h"
#include "data/InfoLog.h"
#include "kit/SymbolIcon.h"
#include "kit/ThemeSettingsTab.h"
#include "platform/Dispatch.h"
#include "settings/ConfigBinding.h"
#include "settings/GeneralSettingsTab.h"
#include "settings/HalvornConfig.h"
#include "settings/IntegrationsSettingsTab.h"
#include "settings/ProfilesSettingsTab.h"
#include "settings/SettingsTabRegistry.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
void settingsLog(const QString &line)
{
    InfoLog::log(QStringLiteral("[Settings] ") + line);
}
} // namespace

SettingsView::SettingsView(QWidget *parent) : QWidget(parent), m_config(new ConfigBinding(this))
{
    setObjectName(QStringLiteral("SettingsView"));

    m_tabList = new QListWidget(this);
    m_tabList->setObjectName(QStringLiteral("settingsTabs"));
    m_tabList->setAccessibleName(L::Window::settings());
    m_tabList->setIconSize(QSize(18, 18));
    m_tabList->setFixedWidth(180);
    m_tabList->setFrameShape(QFrame::NoFrame);
    m_tabList->setSpacing(1);
    m_pages = new QStackedWidget(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("settingsStatus"));
    m_status->setAccessibleName(L::Settings::status());
    m_status->setWordWrap(true);
    m_status->hide();

    auto *right = new QVBoxLayout;
    right->addWidget(m_pages, 1);
    right->addWidget(m_status);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_tabList);
    layout->addLayout(right, 1);

    m_savedTimer = new QTimer(this);
    m_savedTimer->setSingleShot(true);
    m_savedTimer->setInterval(2000);
    // Clearing the save status lets a load error that is still set show up again.
    connect(m_savedTimer, &QTimer::timeout, this, [this] {
        m_saveStatus.reset();
        showStatus();
    });

    // One closure is shared by the tabs, so whichever tab asks for a save, the changed text fields
    // of the whole record are sent.
    const std::function<void()> save = [this] { saveConfig(); };
    SettingsTabRegistry::Context context{m_config, save};
    for (SettingsTab tab : SettingsTabs::all()) {
        QWidget *content = nullptr;
        switch (tab) {
        case SettingsTab::Profiles: content = new ProfilesSettingsTab; break;
        case SettingsTab::General: content = new GeneralSettingsTab(*m_config, save); break;
        case SettingsTab::Appearance: content = new ThemeSettingsTab; break;
        case SettingsTab::Integrations: content = new IntegrationsSettingsTab(*m_config, save); break;
        // The remaining tabs come from the registry. A missing factory and a factory that returns
        // null have the same effect: no row and no page.
        default:
            if (const auto factory = SettingsTabRegistry::factory(tab))
                content = factory(context);
            break;
        }
        if (content)
            addTab(tab, content);
    }
    // Row numbers serve directly as page indexes, which holds because addTab appends to both. The
    // connection comes before the first selection so that this selection already goes through it.
    connect(m_tabList, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
    m_tabList->setCurrentRow(0);
}

SettingsView::~SettingsView() = default;

QSize SettingsView::minimumSizeHint() const
{
    // Never below 550x450, and wider where a tab's content needs it (a
    // fixed minimum would let the window squeeze such a tab).
    return QWidget::minimumSizeHint().expandedTo(QSize(550, 450));
}

// Appends to the list, the pages and m_tabs in one go. The three must stay in step: if Areas is
// left out, Contexts moves up by one in all of them, and row, page and tab still match.
void SettingsView::addTab(SettingsTab tab, QWidget *content)
{
    // A name the tab gave itself wins; otherwise the id is used, as in "generalTab".
    content->setObjectName(content->objectName().isEmpty() ? SettingsTabs::id(tab) + QStringLiteral("Tab")
                                                           : content->objectName());
    auto *item = new QListWidgetItem(SymbolIcon::icon(SettingsTabs::icon(tab)), SettingsTabs::title(tab), m_tabList);
    item->setData(Qt::UserRole, SettingsTabs::id(tab));
    item->setSizeHint(QSize(0, 30));
    // A tab taller than the window scrolls instead of being squashed; its
    // width follows the window's.
    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(SettingsTabs::id(tab) + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content, which until now may have had no parent.
    scroll->setWidget(content);
    m_pages->addWidget(scroll);
    m_tabs.append(tab);
    m_tabWidgets.insert(tab, content);
}

QList<SettingsTab> SettingsView::tabs() const
{
    return m_tabs;
}

QWidget *SettingsView::tabWidget(SettingsTab tab) const
{
    return m_tabWidgets.value(tab);
}

SettingsTab SettingsView::currentTab() const
{
    const int row = m_tabList->currentRow();
    // The row is -1 while nothing is selected; Profiles then stands in as the answer.
    return row >= 0 && row < m_tabs.size() ? m_tabs.at(row) : SettingsTab::Profiles;
}

bool SettingsView::selectTab(SettingsTab tab)
{
    // The position in m_tabs is also the row in the list; -1 means the tab was left out of this
    // window.
    const int row = int(m_tabs.indexOf(tab));
    if (row < 0)
        return false;
    m_tabList->setCurrentRow(row);
    return true;
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They must not reload, because a load replaces the record and with it any edits not
    // yet saved.
    if (!event->spontaneous())
        loadConfig();
}

void SettingsView::loadConfig()
{
    settingsLog(QStringLiteral("loadConfig() called"));
    m_isLoading = true;
    // Each load takes a new number, and its answer counts only while that number is the latest. If
    // load 2 starts before load 1 has answered, the answer of load 1 finds 2 here and is dropped,
    // whichever arrives first.
    const quint64 generation = ++m_loadGeneration;
    // The view may be destroyed while the worker runs; the main-thread part checks this pointer
    // before it touches a member.
    QPointer<SettingsView> self(this);
    runInBackground([self, generation] {
        settingsLog(QStringLiteral("Calling HalvornConfig.get(section: nil)"));
        const std::optional<QJsonObject> data = HalvornConfig::get();
        if (data) {
            settingsLog(QStringLiteral("Loaded config data keys: ") + data->keys().join(QStringLiteral(", ")));
            const QJsonValue identity = data->value(QStringLiteral("identity"));
            settingsLog(identity.isObject()
                            ? QStringLiteral("identity: ")
                                  + QString::fromUtf8(QJsonDocument(identity.toObject()).toJson(QJsonDocument::Compact))
                            : QStringLiteral("identity key missing or wrong type"));
        } else {
            settingsLog(QStringLiteral("HalvornConfig.get returned nil"));
        }
        runOnMain(self, [self, generation, data] {
            if (!self || generation != self->m_loadGeneration)
                return; // a newer load is under way
            self->m_isLoading = false;
            // m_saved and the edited record stay untouched here, so a later save still compares
            // against the last good load. The message remains until a load succeeds.
            if (!data) {
                self->m_errorMessage = L::Settings::failedToLoadConfig();
                self->showStatus();
                Q_EMIT self->loadFailed();
                return;
            }
            self->m_errorMessage.reset();
            // Both copies start out equal, so a save right after a load finds no changed text
            // field.
            self->m_saved = ConfigData::fromJson(*data);
            self->m_config->replace(self->m_saved);
            settingsLog(QStringLiteral("After load - name: '%1', language: '%2'")
                            .arg(self->m_config->value().name, self->m_config->value().language));
            self->showStatus();
            Q_EMIT self->configLoaded();
        });
    });
}

namespace {
// The one-line texts of the record that halvornd's config/set takes, with
// the section and key each is sent under.
struct ConfigTextField
{
    const char *section;
    const char *key;
    // The member pointer lets one table serve the comparison, the sending and the update of
    // m_saved. A new text field needs only a new entry.
    QString ConfigData::*member;
};

// The table lives as long as the program, so the worker may hold pointers to its entries after
// saveConfig has returned.
constexpr ConfigTextField configTextFields[] = {
    {"identity", "name", &ConfigData::name},
    {"identity", "email", &ConfigData::email},
    {"identity", "timezone", &ConfigData::timezone},
    {"identity", "language", &ConfigData::language},
    {"paths", "gtd_root", &ConfigData::gtdRoot},
    {"paths", "notes_root", &ConfigData::notesRoot},
};
} // namespace

// Collects the changed fields on the main thread, sends them one by one on a worker, asks the
// daemon to save, and settles m_saved and the status line back on the main thread.
void SettingsView::saveConfig()
{
    // The identity and path fields live in this window's record: each one
    // that differs from what was loaded goes to halvornd before the save, so
    // an edit is kept, and a refused one is shown instead of "Saved".
    QList<const ConfigTextField *> changed;
    const ConfigData &now = m_config->value();
    for (const ConfigTextField &field : configTextFields) {
        if (m_saved.*field.member != now.*field.member)
            changed.append(&field);
    }
    // `now` refers to the live record, which the user can go on editing. The worker needs a copy
    // of its own.
    const ConfigData sent = now;
    QPointer<SettingsView> self(this);
    runInBackground([self, changed, sent] {
        QString error;
        bool saved = true;
        // The first refusal ends the loop and skips the save. If name is accepted and email
        // refused, m_saved is left as it was, so both are sent again next time.
        for (const ConfigTextField *field : changed) {
            if (!HalvornConfig::setText(QLatin1String(field->section), QLatin1String(field->key), sent.*field->member,
                                        &error)) {
                saved = false;
                break;
            }
        }
        // This also runs when no text field changed.
        if (saved)
            saved = HalvornConfig::save();
        runOnMain(self, [self, saved, error, changed, sent] {
            if (!self)
                return;
            if (saved) {
                // Only what was sent counts as saved; edits made meanwhile
                // go with the next save.
                for (const ConfigTextField *field : changed)
                    self->m_saved.*field->member = sent.*field->member;
            }
            // The error text comes only from a refused field; a failure of the save call itself
            // shows the general message alone.
            self->m_saveStatus = saved ? L::Settings::saved()
                                 : error.isEmpty() ? L::Settings::saveFailed()
                                                   : L::Settings::saveFailed() + QLatin1Char(' ') + error;
            // Starting a running timer gives the new message its full two seconds. A failure stops
            // it, so that the countdown of an earlier success cannot wipe the error.
            if (saved)
                self->m_savedTimer->start();
            else
                self->m_savedTimer->stop();
            self->showStatus();
            Q_EMIT self->saveFinished(saved);
        });
    });
}

// The outcome of a save takes precedence over a load error, and with neither the label is hidden
// and takes no room.
void SettingsView::showStatus()
{
    QString text;
    if (m_saveStatus)
        text = *m_saveStatus;
    else if (m_errorMessage)
        text = *m_errorMessage;
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

#include "moc_SettingsView.cpp"
