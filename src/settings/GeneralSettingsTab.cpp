/*
 * Builds four sections into one scroll area, then keeps them in step with two sources: the shared
 * configuration record and the application's own stored preferences. A user's edit goes from a
 * widget straight into its source, and the source's change signal leads back to showConfig or
 * showPreferences, which refill the widgets. That loop ends because the handlers listen to signals
 * that Qt sends for user actions, not for values set by code. Text fields of the record are saved
 * when the user leaves them, while the language choice and the restart button save at once. The
 * widgets must exist before the first refill, so the constructor builds, connects and then shows.
 */
#include "settings/GeneralSettingsTab.h"

#include "base/L.h"
#include "base/LanguageManager.h"
#include "base/SystemUtils.h"
#include "home/LayoutMode.h"
#include "kit/SymbolIcon.h"
#include "platform/Defaults.h"
#include "settings/AppRelaunch.h"
#include "settings/ConfigBinding.h"
#include "settings/SettingsForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// These keys are shared by the getters, the handlers that store a choice and the filter on
// Defaults::changed. A preference shown by showPreferences needs its key in that filter too, or
// the tab won't follow changes made elsewhere.
const QString terminalKey = QStringLiteral("editor.terminal");
const QString commandKey = QStringLiteral("editor.command");
const QString windowTitleKey = QStringLiteral("editor.windowTitle");
const QString languageKey = QStringLiteral("app.language");

// The switch has no default, so a compiler can warn when a new mode is left out. A value outside
// the listed modes falls through to an empty text.
QString layoutDescription(LayoutMode mode)
{
    switch (mode) {
    case LayoutMode::Sidebar: return L::Settings::layoutSidebarDescription();
    case LayoutMode::TopTabs: return L::Settings::layoutTopTabsDescription();
    case LayoutMode::BottomTabs: return L::Settings::layoutBottomTabsDescription();
    case LayoutMode::CompactHorizontal: return L::Settings::layoutCompactDescription();
    }
    return {};
}

QString layoutName(LayoutMode mode)
{
    switch (mode) {
    case LayoutMode::Sidebar: return L::text(QStringLiteral("settings.layoutSidebar"));
    case LayoutMode::TopTabs: return L::text(QStringLiteral("settings.layoutTopTabs"));
    case LayoutMode::BottomTabs: return L::text(QStringLiteral("settings.layoutBottomTabs"));
    case LayoutMode::CompactHorizontal: return L::text(QStringLiteral("settings.layoutCompact"));
    }
    return {};
}

// Gives the symbol name that SymbolIcon turns into the radio button's icon.
QString layoutIcon(LayoutMode mode)
{
    switch (mode) {
    case LayoutMode::Sidebar: return QStringLiteral("sidebar.left");
    case LayoutMode::TopTabs: return QStringLiteral("rectangle.split.1x2");
    case LayoutMode::BottomTabs: return QStringLiteral("dock.rectangle");
    case LayoutMode::CompactHorizontal: return QStringLiteral("rectangle.split.2x1");
    }
    return {};
}

// Selects the entry whose data is exactly `value`; none when there is no such entry.
void selectValue(QComboBox *box, const QString &value)
{
    box->setCurrentIndex(box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// QLineEdit::setText moves the cursor to the end and clears the modified flag, even for the same
// text. Skipping equal text lets a refill run in the middle of typing: the cursor stays, and the
// flag that buildPaths checks before saving survives.
void setTextKeepingCursor(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

QStringList GeneralSettingsTab::terminalOptions()
{
    return SystemUtils::terminalChoices();
}

const QStringList &GeneralSettingsTab::editorOptions()
{
    // Built on the first call and kept for the life of the program, so handing out a reference is
    // sound.
    static const QStringList options = {QStringLiteral("nvim"), QStringLiteral("vim"),  QStringLiteral("code"),
                                        QStringLiteral("emacs"), QStringLiteral("nano"), QStringLiteral("hx")};
    return options;
}

QString GeneralSettingsTab::editorTerminal()
{
    // The one the editor launcher uses.
    return SystemUtils::chosenTerminal();
}

QString GeneralSettingsTab::editorCommand()
{
    // The default applies when nothing is stored; a stored empty text comes back as it is.
    return Defaults::standard().string(commandKey).value_or(QStringLiteral("nvim"));
}

QString GeneralSettingsTab::editorWindowTitle()
{
    return Defaults::standard().string(windowTitleKey).value_or(QString());
}

// The binding is held by reference and must outlive the tab. The initial language is fixed here,
// from the launch choice first, then the stored one, then "en", and showConfig later compares
// against it to decide whether a restart is needed.
GeneralSettingsTab::GeneralSettingsTab(ConfigBinding &config, std::function<void()> onSave, QWidget *parent)
    : QWidget(parent), m_config(config), m_onSave(std::move(onSave)),
      m_initialLanguage(LanguageManager::choiceAtLaunch().value_or(
          Defaults::standard().string(languageKey).value_or(QStringLiteral("en"))))
{
    setObjectName(QStringLiteral("GeneralSettingsTab"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // buildIdentity must run before buildPaths, which also connects the name, e-mail and timezone
    // fields for saving and would find null pointers otherwise.
    buildIdentity(content);
    buildPaths(content);
    buildLayoutChoice(content);
    buildEditor(content);
    // The stretch takes the spare height, so the sections stay together at the top of a tall
    // window.
    column->addStretch(1);

    connect(&m_config, &ConfigBinding::changed, this, &GeneralSettingsTab::showConfig);
    // Other preferences share this signal, so unrelated keys are filtered out before the widgets
    // are refilled. Passing the tab as context ends the connection when the tab is destroyed.
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &key) {
        if (key == terminalKey || key == commandKey || key == windowTitleKey
            || key == QLatin1String(Layout::preferenceKey))
            showPreferences();
    });
    // The signals report later changes, so the first filling is done by hand.
    showConfig();
    showPreferences();
}

// The folders of the tree and of the notes; a changed field is saved when
// the user leaves it (the identity's fields too).
void GeneralSettingsTab::buildPaths(QWidget *content)
{
    QFormLayout *paths = SettingsForm::section(content, L::Settings::paths());
    m_gtdRoot = SettingsForm::lineEdit(paths, L::Settings::gtdRoot(), QStringLiteral("gtdRoot"));
    m_notesRoot = SettingsForm::lineEdit(paths, L::Settings::notesRoot(), QStringLiteral("notesRoot"));
    // textEdited is sent for typing but not for setText, so showConfig can fill the field without
    // writing back into the record.
    connect(m_gtdRoot, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_config.edit([&](ConfigData &c) { c.gtdRoot = t; }); });
    connect(m_notesRoot, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_config.edit([&](ConfigData &c) { c.notesRoot = t; }); });
    // A field the user changed is saved when they leave it.
    for (QLineEdit *field : {m_name, m_email, m_timezone, m_gtdRoot, m_notesRoot}) {
        // editingFinished also comes when the user merely passes through a field or presses Return
        // in it, hence the test of the modified flag.
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            if (!field->isModified())
                return;
            // Cleared before saving so that one edit is saved once: Return saves it, and the focus
            // loss that follows finds the flag down and returns.
            field->setModified(false);
            if (m_onSave)
                m_onSave();
        });
    }
}

// One radio button per layout, applied at once.
void GeneralSettingsTab::buildLayoutChoice(QWidget *content)
{
    QFormLayout *layoutForm = SettingsForm::section(content, L::Settings::layout());
    auto *choices = new QWidget(content);
    auto *choiceColumn = new QVBoxLayout(choices);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    // A button group is exclusive by default, so checking one layout unchecks the one before.
    m_layouts = new QButtonGroup(this);
    for (LayoutMode mode : Layout::allModes()) {
        const QString raw = Layout::rawValue(mode);
        auto *button = new QRadioButton(layoutName(mode), choices);
        button->setObjectName(QStringLiteral("layout-") + raw);
        button->setAccessibleName(layoutName(mode));
        button->setAccessibleDescription(layoutDescription(mode));
        button->setIcon(SymbolIcon::icon(layoutIcon(mode)));
        // The mode's number serves as the button's id. The click handler casts it back to a mode,
        // and showPreferences finds the button by it, so both rely on this mapping.
        m_layouts->addButton(button, int(mode));
        choiceColumn->addWidget(button);
        QLabel *description = SettingsForm::caption(layoutDescription(mode), choices);
        description->setContentsMargins(46, 0, 0, 4);
        choiceColumn->addWidget(description);
    }
    layoutForm->addRow(L::Settings::layout(), choices);
    layoutForm->addRow(SettingsForm::caption(L::Settings::changesApplyImmediately(), content));
    // idClicked comes from a user's click, not from setChecked, so showing the stored layout
    // doesn't store it again.
    connect(m_layouts, &QButtonGroup::idClicked, this, [](int id) { Layout::store(LayoutMode(id)); });
}

// The terminal and editor that open a task's file, and the window title.
void GeneralSettingsTab::buildEditor(QWidget *content)
{
    QFormLayout *editor = SettingsForm::section(content, L::Onboarding::editor());
    m_terminal = new QComboBox(content);
    m_terminal->setObjectName(QStringLiteral("editorTerminal"));
    m_terminal->setAccessibleName(L::Onboarding::terminal());
    // Each name is also the item's data, because selectValue searches the data and the handler
    // below stores it.
    for (const QString &option : terminalOptions())
        m_terminal->addItem(option, option);
    editor->addRow(L::Onboarding::terminal(), m_terminal);
    m_terminalWarning = SettingsForm::caption(QString(), content);
    m_terminalWarning->setObjectName(QStringLiteral("terminalWarning"));
    editor->addRow(m_terminalWarning);
    m_editor = new QComboBox(content);
    m_editor->setObjectName(QStringLiteral("editorCommand"));
    m_editor->setAccessibleName(L::Onboarding::editor());
    for (const QString &option : editorOptions())
        m_editor->addItem(option, option);
    editor->addRow(L::Onboarding::editor(), m_editor);
    m_windowTitle = new QLineEdit(content);
    m_windowTitle->setObjectName(QStringLiteral("editorWindowTitle"));
    m_windowTitle->setAccessibleName(L::Settings::windowTitleOptional());
    m_windowTitle->setToolTip(L::Settings::ghosttyWindowTitleHelp());
    m_windowTitleLabel = new QLabel(L::Settings::windowTitleOptional(), content);
    editor->addRow(m_windowTitleLabel, m_windowTitle);
    m_ghosttyTip = SettingsForm::caption(L::Settings::ghosttyTip(), content);
    editor->addRow(m_ghosttyTip);
    // activated is sent for a user's choice, not when showPreferences selects an entry. The
    // handler just stores the value; the warning and the Ghostty rows follow through
    // Defaults::changed.
    connect(m_terminal, &QComboBox::activated, this, [this](int index) {
        Defaults::standard().setValue(terminalKey, m_terminal->itemData(index).toString());
    });
    connect(m_editor, &QComboBox::activated, this, [this](int index) {
        Defaults::standard().setValue(commandKey, m_editor->itemData(index).toString());
    });
    // Stored with each keystroke, unlike the fields of the configuration record, which wait until
    // the user leaves them.
    connect(m_windowTitle, &QLineEdit::textEdited, this,
            [](const QString &title) { Defaults::standard().setValue(windowTitleKey, title); });
}

// The three text fields change the record while the user types; their saving is connected in
// buildPaths.
void GeneralSettingsTab::buildIdentity(QWidget *content)
{
    QFormLayout *identity = SettingsForm::section(content, L::Settings::identity());
    m_name = SettingsForm::lineEdit(identity, L::Common::name(), QStringLiteral("identityName"));
    m_email = SettingsForm::lineEdit(identity, L::Settings::email(), QStringLiteral("identityEmail"));
    m_timezone = SettingsForm::lineEdit(identity, L::Settings::timezone(), QStringLiteral("identityTimezone"));
    m_language = new QComboBox(content);
    m_language->setObjectName(QStringLiteral("identityLanguage"));
    m_language->setAccessibleName(L::Settings::language());
    // The codes kept as data are what goes into the record. A record holding another code, say
    // "de", leaves the box without a selection.
    m_language->addItem(L::Settings::languageEnglish(), QStringLiteral("en"));
    m_language->addItem(L::Settings::languageDanish(), QStringLiteral("da"));
    identity->addRow(L::Settings::language(), m_language);
    m_restart = new QPushButton(L::Settings::restartToApply(), content);
    m_restart->setObjectName(QStringLiteral("restartToApply"));
    m_restart->setAccessibleName(L::Settings::restartToApply());
    identity->addRow(QString(), m_restart);

    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_config.edit([&](ConfigData &c) { c.name = t; }); });
    connect(m_email, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_config.edit([&](ConfigData &c) { c.email = t; }); });
    connect(m_timezone, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_config.edit([&](ConfigData &c) { c.timezone = t; }); });
    // activated also comes when the user picks the entry already shown, so that saves and stores
    // again.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const QString code = m_language->itemData(index).toString();
        // The record is changed before the save callback runs, so the callback finds the new
        // language there. The lambda holds the code by reference and must therefore run before
        // edit returns.
        m_config.edit([&](ConfigData &c) { c.language = code; });
        if (m_onSave)
            m_onSave();
        // The next start applies it, however this one ends.
        storeLanguageForNextStart(code);
    });
    // Disabled first, so a second click during the delay can't queue a second restart.
    connect(m_restart, &QPushButton::clicked, this, [this] {
        m_restart->setEnabled(false);
        if (m_onSave)
            m_onSave();
        // The event loop keeps running for 300 ms between the save and the restart. With the tab
        // as context, the timer call is dropped if the tab is destroyed meanwhile.
        QTimer::singleShot(300, this, &GeneralSettingsTab::restartApp);
    });
}

// Runs for changes that began in this tab as well as for outside ones. After a keystroke the field
// already holds the record's text, so nothing is set.
void GeneralSettingsTab::showConfig()
{
    const ConfigData &c = m_config.value();
    setTextKeepingCursor(m_name, c.name);
    setTextKeepingCursor(m_email, c.email);
    setTextKeepingCursor(m_timezone, c.timezone);
    selectValue(m_language, c.language);
    // With "en" at the start, choosing "da" shows the button and going back to "en" hides it
    // again, since the running language then matches.
    m_restart->setVisible(c.language != m_initialLanguage);
    setTextKeepingCursor(m_gtdRoot, c.gtdRoot);
    setTextKeepingCursor(m_notesRoot, c.notesRoot);
}

void GeneralSettingsTab::showPreferences()
{
    // button() gives null for an id that no button has; the selection then stays as it was.
    if (QAbstractButton *button = m_layouts->button(int(Layout::stored())))
        button->setChecked(true);
    const QString terminal = editorTerminal();
    selectValue(m_terminal, terminal);
    selectValue(m_editor, editorCommand());
    setTextKeepingCursor(m_windowTitle, editorWindowTitle());
    // An exact, case-sensitive match; the window title row and the tip are hidden for other
    // terminals, but a stored title is kept.
    const bool ghostty = terminal == QLatin1String("Ghostty");
    m_windowTitleLabel->setVisible(ghostty);
    m_windowTitle->setVisible(ghostty);
    m_ghosttyTip->setVisible(ghostty);
    QString error;
    // Used as a test of the terminal: just the presence of a result and the error text count. The
    // command is a fixed "nvim", so the editor chosen above has no effect on the warning.
    bool usable = SystemUtils::editorLaunch(terminal, {QStringLiteral("nvim")}, QString(), 1, &error).has_value();
    // Checked second, so a reason already given by editorLaunch isn't replaced by the message
    // about a missing installation.
    if (usable && !SystemUtils::isTerminalInstalled(terminal)) {
        usable = false;
        error = L::Settings::terminalNotInstalled(terminal);
    }
    // A usable terminal also clears the text, so an old reason doesn't linger in the hidden label.
    m_terminalWarning->setText(usable ? QString() : error);
    m_terminalWarning->setVisible(!usable);
}

// Called both when a language is chosen and again just before a restart; storing the same values
// twice does no harm.
void GeneralSettingsTab::storeLanguageForNextStart(const QString &language)
{
    Defaults &defaults = Defaults::standard();
    defaults.setValue(languageKey, language);
    // This preference is a list of languages, so the single choice is wrapped in one.
    defaults.setValue(QStringLiteral("AppleLanguages"), QStringList{language});
    // Comes last so that it covers both values.
    defaults.sync();
}

// Reads the language from the record when the timer fires, so a choice made during the delay still
// counts. It must be stored before the relaunch is requested.
void GeneralSettingsTab::restartApp()
{
    storeLanguageForNextStart(m_config.value().language);
    AppRelaunch::request();
}

#include "moc_GeneralSettingsTab.cpp"
