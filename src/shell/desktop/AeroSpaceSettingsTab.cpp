/*
 * Builds the AeroSpace settings page as a column of group boxes and keeps it in step with the
 * manager. A user's change goes from the widget to a manager setter and then to saveSettings. The
 * setter emits stateChanged, which brings control back to refresh, and refresh rewrites the
 * widgets from the manager's values. The manager therefore holds the state and the widgets merely
 * show it. Results of copying, adding the rules and reloading take a separate path, through
 * setConfigStatus to a line under the buttons.
 */
#include "shell/desktop/AeroSpaceSettingsTab.h"

#include "shell/desktop/AeroSpaceConfigFile.h"
#include "shell/desktop/AeroSpaceManager.h"
#include "base/L.h"
#include "kit/ReadableLabel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor kSuccess(0x2e, 0x9e, 0x4f);
const QColor kError(0xd0, 0x3b, 0x3b);
const QColor kWarning(0xd9, 0x8c, 0x1f);

// A small wrapped caption: in the faint placeholder colour, or in `colour`
// kept readable on the tab in either theme.
QLabel *caption(const QString &text, QWidget *parent, const QColor &colour = QColor())
{
    // The default colour is an invalid QColor, which selects the plain label. A valid one gives a
    // ReadableLabel, and buildRules relies on that for its cast.
    QLabel *label = colour.isValid() ? new ReadableLabel(text, colour, parent) : new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    // Scales the inherited size to 85 percent, so a 10 point font becomes 8.5 and the caption
    // follows the user's font setting.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    // Using a palette role instead of a fixed colour lets the caption follow a theme change.
    if (!colour.isValid())
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QFont monospacedCaption()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

void setColour(ReadableLabel *label, const QColor &colour)
{
    label->setColor(colour);
}

} // namespace

QString AeroSpaceSettingsTab::text(const QString &key)
{
    return L::text(key);
}

// Appends a titled box to the tab's own layout, so the order of calls is the order on the page.
// The layout must exist before the first call.
QGroupBox *AeroSpaceSettingsTab::section(const QString &key)
{
    auto *box = new QGroupBox(text(key), this);
    layout()->addWidget(box);
    return box;
}

AeroSpaceSettingsTab::AeroSpaceSettingsTab(AeroSpaceManager &manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
{
    // Giving the layout this widget as parent installs it, which is what lets section() find it
    // through layout().
    auto *outer = new QVBoxLayout(this);

    buildStatus();
    buildIntegration();
    buildWorkspace();
    buildBehaviour();
    buildQuickActions();
    buildConfiguration();
    buildRules();
    // Takes up the spare height below the last section, so the boxes stay together at the top.
    outer->addStretch();
    // Connected after the build steps because refresh touches widgets from nearly all sections,
    // and those pointers are null until then. The direct call below fills in the first values
    // without waiting for a signal.
    connect(&m_manager, &AeroSpaceManager::stateChanged, this, &AeroSpaceSettingsTab::refresh);
    refresh();
}

// The AeroSpace status, with a button to look again.
void AeroSpaceSettingsTab::buildStatus()
{
    QGroupBox *status = section(QStringLiteral("aerospace.status"));
    auto *statusRow = new QHBoxLayout(status);
    // Starts empty; refresh supplies both the mark and its colour.
    m_statusSymbol = new ReadableLabel(QString(), kError, status);
    m_statusText = new QLabel(status);
    m_checkAgain = new QPushButton(text(QStringLiteral("aerospace.checkAgain")), status);
    statusRow->addWidget(m_statusSymbol);
    statusRow->addWidget(m_statusText);
    statusRow->addStretch();
    statusRow->addWidget(m_checkAgain);
    // The click returns no result. The answer arrives through stateChanged, and refresh then
    // updates the row.
    connect(m_checkAgain, &QPushButton::clicked, this, [this] { m_manager.checkAeroSpaceStatus(); });
}

// The integration's switch, and its warning while AeroSpace is not found.
void AeroSpaceSettingsTab::buildIntegration()
{
    QGroupBox *integration = section(QStringLiteral("aerospace.integration"));
    auto *integrationColumn = new QVBoxLayout(integration);
    m_enable = new QCheckBox(text(QStringLiteral("aerospace.enableIntegration")), integration);
    m_warning = caption(QStringLiteral("⚠ ") + text(QStringLiteral("aerospace.enabledButNotRunning")), integration,
                        kWarning);
    integrationColumn->addWidget(m_enable);
    integrationColumn->addWidget(m_warning);
    // setEnabled emits stateChanged, so refresh runs inside this call, before the save. The signal
    // blockers there keep it from setting off this handler again.
    connect(m_enable, &QCheckBox::toggled, this, [this](bool on) {
        m_manager.setEnabled(on);
        m_manager.saveSettings();
    });
}

// The workspace the main windows move to.
void AeroSpaceSettingsTab::buildWorkspace()
{
    m_workspaceSection = section(QStringLiteral("aerospace.workspace"));
    auto *workspaceColumn = new QVBoxLayout(m_workspaceSection);
    auto *pickerRow = new QHBoxLayout;
    m_workspace = new QComboBox(m_workspaceSection);
    // The empty string stored with this first item is the value placeWindow takes as "do not
    // move".
    m_workspace->addItem(text(QStringLiteral("aerospace.currentDontMove")), QString());
    for (int n = 1; n <= 7; ++n) {
        const QString name = QString::number(n);
        // The shown text is localized while the item data is the bare number, so the saved setting
        // does not depend on the language. Workspace "3" sits at index 3, because index 0 is the
        // item for not moving.
        m_workspace->addItem(L::Aerospace::workspaceN(name), name);
    }
    pickerRow->addWidget(new QLabel(text(QStringLiteral("aerospace.defaultWorkspace")), m_workspaceSection));
    pickerRow->addWidget(m_workspace);
    workspaceColumn->addLayout(pickerRow);
    workspaceColumn->addWidget(caption(text(QStringLiteral("aerospace.mainWindowsMoved")), m_workspaceSection));
    // activated fires for a choice by the user and not for setCurrentIndex, so refresh can set the
    // box without a signal blocker.
    connect(m_workspace, &QComboBox::activated, this, [this](int index) {
        m_manager.setPreferredWorkspace(m_workspace->itemData(index).toString());
        m_manager.saveSettings();
    });
}

// How the main and capture windows are laid out.
void AeroSpaceSettingsTab::buildBehaviour()
{
    m_behaviourSection = section(QStringLiteral("aerospace.windowBehavior"));
    auto *behaviourColumn = new QVBoxLayout(m_behaviourSection);
    m_mainTiling = new QCheckBox(text(QStringLiteral("aerospace.mainWindowTiling")), m_behaviourSection);
    m_captureFloats = new QCheckBox(text(QStringLiteral("aerospace.captureWindowFloats")), m_behaviourSection);
    behaviourColumn->addWidget(m_mainTiling);
    behaviourColumn->addWidget(m_captureFloats);
    behaviourColumn->addWidget(caption(text(QStringLiteral("aerospace.floatingWindows")), m_behaviourSection));
    // As with the integration switch, the setter updates the manager and the save makes the change
    // last. The new layout applies to windows opened later; those already open are not rearranged.
    connect(m_mainTiling, &QCheckBox::toggled, this, [this](bool on) {
        m_manager.setMainWindowTiling(on);
        m_manager.saveSettings();
    });
    connect(m_captureFloats, &QCheckBox::toggled, this, [this](bool on) {
        m_manager.setCaptureWindowFloating(on);
        m_manager.saveSettings();
    });
}

// Buttons that send AeroSpace a command at once.
void AeroSpaceSettingsTab::buildQuickActions()
{
    m_quickActions = section(QStringLiteral("aerospace.quickActions"));
    auto *actionRow = new QHBoxLayout(m_quickActions);
    actionRow->setSpacing(12);
    auto *balance = new QPushButton(text(QStringLiteral("aerospace.balanceWindows")), m_quickActions);
    // Created without a text because the label names the chosen workspace; refresh fills it in.
    // The other three buttons have fixed labels and need no member.
    m_moveAll = new QPushButton(m_quickActions);
    auto *floatCurrent = new QPushButton(text(QStringLiteral("aerospace.floatCurrent")), m_quickActions);
    auto *tileCurrent = new QPushButton(text(QStringLiteral("aerospace.tileCurrent")), m_quickActions);
    for (QPushButton *button : {balance, m_moveAll, floatCurrent, tileCurrent})
        actionRow->addWidget(button);
    actionRow->addStretch();
    connect(balance, &QPushButton::clicked, this, [this] { m_manager.execute(QStringLiteral("balance-sizes")); });
    // The workspace is read at the click, so the button follows a choice made after the tab was
    // built.
    connect(m_moveAll, &QPushButton::clicked, this,
            [this] { m_manager.moveAllTarselWindowsToWorkspace(m_manager.preferredWorkspace()); });
    // Asks which window has the focus at the time of the click and passes its id on. If there is
    // none, execute gets nullopt and sends the command without an id. The tile button works the
    // same way.
    connect(floatCurrent, &QPushButton::clicked, this,
            [this] { m_manager.execute(QStringLiteral("layout floating"), m_manager.getFocusedWindowId()); });
    connect(tileCurrent, &QPushButton::clicked, this,
            [this] { m_manager.execute(QStringLiteral("layout tiling"), m_manager.getFocusedWindowId()); });
}

// Where AeroSpace's configuration file is, and a button to open it.
void AeroSpaceSettingsTab::buildConfiguration()
{
    m_configSection = section(QStringLiteral("aerospace.configuration"));
    auto *configColumn = new QVBoxLayout(m_configSection);
    configColumn->setSpacing(8);
    configColumn->addWidget(caption(text(QStringLiteral("aerospace.configFile")), m_configSection));
    auto *fileRow = new QHBoxLayout;
    auto *pathLabel = new QLabel(AeroSpaceConfigFile::displayPath(), m_configSection);
    pathLabel->setFont(monospacedCaption());
    auto *openInEditor = new QPushButton(text(QStringLiteral("aerospace.openInEditor")), m_configSection);
    fileRow->addWidget(pathLabel);
    fileRow->addStretch();
    fileRow->addWidget(openInEditor);
    configColumn->addLayout(fileRow);
    configColumn->addWidget(caption(text(QStringLiteral("aerospace.addWindowRules")), m_configSection));
    // Hands the file to whichever application the desktop has set for its type.
    connect(openInEditor, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(AeroSpaceConfigFile::path())); });
}

// The window rules to add to the configuration, and buttons to copy or add them.
void AeroSpaceSettingsTab::buildRules()
{
    m_rulesSection = section(QStringLiteral("aerospace.windowRules"));
    auto *rulesColumn = new QVBoxLayout(m_rulesSection);
    rulesColumn->setSpacing(12);
    rulesColumn->addWidget(caption(text(QStringLiteral("aerospace.addBlockInstructions")), m_rulesSection));
    // Created without a parent, since setWidget below makes the scroll area its owner.
    auto *block = new QLabel(AeroSpaceConfigFile::configBlock());
    block->setFont(monospacedCaption());
    // Lets the user select part of the block with the mouse, while the copy button takes the whole
    // of it.
    block->setTextInteractionFlags(Qt::TextSelectableByMouse);
    block->setContentsMargins(8, 8, 8, 8);
    auto *scroll = new QScrollArea(m_rulesSection);
    scroll->setWidget(block);
    // The box grows to 150 pixels at most and longer rules scroll, so the buttons below stay
    // within reach.
    scroll->setMaximumHeight(150);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rulesColumn->addWidget(scroll);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(12);
    m_copy = new QPushButton(text(QStringLiteral("aerospace.copyToClipboard")), m_rulesSection);
    m_addToConfig = new QPushButton(text(QStringLiteral("aerospace.addToConfig")), m_rulesSection);
    m_addToConfig->setDefault(true);
    m_reload = new QPushButton(text(QStringLiteral("aerospace.reloadAeroSpace")), m_rulesSection);
    buttonRow->addWidget(m_copy);
    buttonRow->addWidget(m_addToConfig);
    buttonRow->addWidget(m_reload);
    buttonRow->addStretch();
    rulesColumn->addLayout(buttonRow);
    // The cast is valid only because a colour is passed: caption then creates a ReadableLabel.
    // Without the colour it would return a plain QLabel and the cast would be undefined behaviour.
    m_configStatus = static_cast<ReadableLabel *>(caption(QString(), m_rulesSection, kSuccess));
    // Hidden while there is nothing to report, so the empty line takes no room in the layout.
    m_configStatus->hide();
    rulesColumn->addWidget(m_configStatus);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(AeroSpaceConfigFile::configBlock());
        setConfigStatus(L::text(QStringLiteral("aerospace.copied")));
        // Cleared two seconds after the first press, whatever was shown since.
        QTimer::singleShot(2000, this, [this] { setConfigStatus(QString()); });
    });
    // addConfigBlock returns the line to show for its outcome, so it goes to the status label
    // unchanged.
    connect(m_addToConfig, &QPushButton::clicked, this, [this] { setConfigStatus(AeroSpaceConfigFile::addConfigBlock()); });
    // The reload waits for the tool, so the window does not respond until it has finished.
    connect(m_reload, &QPushButton::clicked, this, [this] { setConfigStatus(m_manager.reloadAeroSpace()); });
}

QString AeroSpaceSettingsTab::configStatus() const
{
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // tab is not on screen, and a current status would then read as empty.
    return m_configStatus->isHidden() ? QString() : m_configStatus->text();
}

// An empty status hides the line; other text shows it.
void AeroSpaceSettingsTab::setConfigStatus(const QString &status)
{
    m_configStatus->setText(status);
    m_configStatus->setVisible(!status.isEmpty());
    // The colour depends on the word "Error", case included: "Error: " from a failed tool start
    // turns the line red, and "AeroSpace reloaded!" is green. Changing or translating that word in
    // a message changes its colour.
    setColour(m_configStatus, status.contains(QLatin1String("Error")) ? kError : kSuccess);
}

void AeroSpaceSettingsTab::refresh()
{
    const bool running = m_manager.isAeroSpaceRunning();
    const bool enabled = m_manager.isEnabled();

    m_statusSymbol->setText(running ? QStringLiteral("✔") : QStringLiteral("✖"));
    setColour(m_statusSymbol, running ? kSuccess : kError);
    m_statusText->setText(running ? L::Aerospace::running() : L::Aerospace::notDetected());
    m_checkAgain->setVisible(!running);

    // setChecked would otherwise emit toggled, and the handlers would call the setters, save, and
    // enter refresh again. The blockers last until the function returns, so they cover the
    // setChecked calls further down as well.
    const QSignalBlocker enableBlock(m_enable);
    const QSignalBlocker tilingBlock(m_mainTiling);
    const QSignalBlocker floatBlock(m_captureFloats);
    m_enable->setChecked(enabled);
    // Shown for the one combination the user may not expect: switched on, yet no AeroSpace found.
    m_warning->setVisible(enabled && !running);
    const int index = m_workspace->findData(m_manager.preferredWorkspace());
    // findData gives -1 for a workspace outside the list, say "9". The box then shows the first
    // item, while the manager's value stays as it is.
    m_workspace->setCurrentIndex(index < 0 ? 0 : index);
    m_mainTiling->setChecked(m_manager.mainWindowTiling());
    m_captureFloats->setChecked(m_manager.captureWindowFloating());

    // Hidden outside this state, in which execute would refuse the commands anyway.
    m_quickActions->setVisible(running && enabled);
    const QString workspace = m_manager.preferredWorkspace();
    m_moveAll->setText(L::Aerospace::moveAllToWS(workspace));
    // With no workspace chosen the move command would lack its target.
    m_moveAll->setEnabled(!workspace.isEmpty());
    // A reload needs AeroSpace to be running but not the integration to be switched on.
    m_reload->setEnabled(running);

    // While the integration is on but AeroSpace is not found, the options are
    // locked; the status row and the switch stay usable so the user can look
    // again or turn the integration off.
    const bool locked = enabled && !running;
    // With the integration off nothing is locked, so the options can be set up beforehand.
    // Disabling a box disables its children, but unlocking it does not undo a child's own
    // setEnabled(false), so the reload and move buttons keep the states set above.
    for (QWidget *part : {static_cast<QWidget *>(m_workspaceSection), static_cast<QWidget *>(m_behaviourSection),
                          static_cast<QWidget *>(m_quickActions), static_cast<QWidget *>(m_configSection),
                          static_cast<QWidget *>(m_rulesSection)})
        part->setEnabled(!locked);
}

#include "moc_AeroSpaceSettingsTab.cpp"
