/*
 * Builds a scrolling tab of boxed sections and carries out what their buttons ask for. The
 * permission rows follow the coordinator by themselves, so the tab only tells the coordinator to
 * refresh or reset. The hotkey status is computed in checkHotkeyStatus, cached in m_hotkeysActive
 * and m_lastStatusCheck, and painted by updateHotkeyStatusLine. A hotkey test without access leads
 * to the instructions alert, and from there to the settings or to a monitored wait that ends in a
 * further alert. Work that belongs to the application shell goes through one set of hooks shared
 * by all instances of the tab, and an empty hook is tolerated wherever it is used.
 */
#include "onboarding/views/PermissionsSettingsView.h"

#include "onboarding/OnboardingState.h"
#include "onboarding/Permission.h"
#include "onboarding/PermissionAlerts.h"
#include "onboarding/PermissionCoordinator.h"
#include "onboarding/PermissionMonitor.h"
#include "onboarding/views/OnboardingStyle.h"
#include "onboarding/views/PermissionSettingRow.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "platform/AccessibilityTrust.h"
#include "platform/NotificationCenter.h"
#include "platform/PimFolderAccess.h"
#include "base/AppNotifications.h"
#include "base/L.h"
#include "base/Logger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A function-local static is built on first use, so setHooks works before any tab exists. Reads
// and writes are not locked, so keep them on one thread.
PermissionsSettingsView::Hooks &permissionsTabHooks()
{
    static PermissionsSettingsView::Hooks hooks;
    return hooks;
}

void tabLog(const QString &text, LogCategory category = LogCategory::Ui)
{
    Logger::log(text, LogLevel::Info, category);
}

// Fixed words rather than localized ones, so log lines and the debug report read the same in every
// language.
QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The raw number the platform layer reports for a folder, in the numbering
// the bridge uses (0 not determined, 2 denied, 3 authorized).
int rawFolderStatus(PimFolderAccess::Status status)
{
    switch (status) {
    case PimFolderAccess::Status::Authorized: return 3;
    case PimFolderAccess::Status::Denied: return 2;
    // NotDetermined leaves the switch and gives 0, as would a value outside the enum. Without a
    // default label, compilers can warn when a new status is added but not handled here.
    case PimFolderAccess::Status::NotDetermined: break;
    }
    return 0;
}
} // namespace

void PermissionsSettingsView::setHooks(Hooks hooks)
{
    // Replaces the whole set, so a member left empty in the new one switches that function off.
    // The handlers look hooks up when they run, so tabs that are already open use the new set from
    // their next action on.
    permissionsTabHooks() = std::move(hooks);
}

PermissionsSettingsView::PermissionsSettingsView(QWidget *parent)
    : PermissionsSettingsView(PermissionCoordinator::shared(), parent)
{
}

// The coordinator is kept by reference and must outlive the tab. The last check starts at the
// construction time, so that the status line has a valid time to show before any check has run.
PermissionsSettingsView::PermissionsSettingsView(PermissionCoordinator &coordinator, QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_lastStatusCheck(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("PermissionsSettingsView"));
    // Being a child of the tab, the monitor is deleted with it; the destructor only has to stop
    // it.
    m_monitor = new PermissionMonitor(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the content follow the width of the viewport, so labels can wrap instead of forcing a
    // sideways scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(16);

    column->addWidget(buildIntro(content));
    column->addWidget(buildSection(L::Permissions::appPermissions(), buildPermissionList(content)));
    column->addWidget(buildSection(L::Permissions::resetSection(), buildResetPreferences(content)));
    column->addWidget(buildSection(L::Permissions::onboardingSection(), buildOnboardingAgain(content)));
    column->addWidget(buildSection(L::Permissions::diagnosticsSection(), buildDiagnostics(content)));
    column->addStretch(1);
    // Paints the initial "inactive" line. It needs the icon and labels made by buildHotkeyStatus,
    // so it has to follow the diagnostics section; the first real check comes with showEvent.
    updateHotkeyStatusLine();
}

QWidget *PermissionsSettingsView::buildIntro(QWidget *content)
{
    auto *intro = new QWidget(content);
    auto *introColumn = new QVBoxLayout(intro);
    // The 8 px at the bottom add to the column's spacing of 16, so the first section starts 24 px
    // below the intro.
    introColumn->setContentsMargins(0, 0, 0, 8);
    introColumn->setSpacing(8);
    introColumn->addWidget(OnboardingStyle::label(L::Permissions::title(), TextStyle::headline(),
                                                  OnboardingStyle::Tone::Primary, intro));
    introColumn->addWidget(OnboardingStyle::label(L::Permissions::subtitle(), TextStyle::caption(),
                                                  OnboardingStyle::Tone::Secondary, intro));
    return intro;
}

QWidget *PermissionsSettingsView::buildPermissionList(QWidget *content)
{
    auto *list = new QWidget(content);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // Rows appear in the coordinator's order. Each one keeps the raw permission pointer, so the
    // coordinator's permissions must live as long as the list. m_rows only refers to the rows; the
    // list widget owns them.
    for (Permission *permission : m_coordinator.permissions()) {
        auto *row = new PermissionSettingRow(permission, &m_coordinator, list);
        m_rows.append(row);
        listColumn->addWidget(row);
    }
    auto *refreshLine = new QHBoxLayout;
    refreshLine->addStretch(1);
    auto *refresh = new QToolButton(list);
    refresh->setObjectName(QStringLiteral("refreshStates"));
    refresh->setText(L::Permissions::refreshStates());
    refresh->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("arrow.clockwise"),
                                              OnboardingStyle::color(this, OnboardingStyle::Tone::Primary), 14,
                                              devicePixelRatioF())));
    refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    refresh->setAutoRaise(true);
    refresh->setFocusPolicy(Qt::StrongFocus);
    refresh->setToolTip(L::Permissions::refreshStatesHelp());
    // The log line sits in the click handler and not in refreshStates, because showEvent calls
    // that too and would otherwise be logged as a user's request.
    connect(refresh, &QToolButton::clicked, this, [this] {
        tabLog(QStringLiteral("User requested permission state refresh"));
        refreshStates();
    });
    refreshLine->addWidget(refresh);
    listColumn->addLayout(refreshLine);
    return list;
}

QWidget *PermissionsSettingsView::buildResetPreferences(QWidget *content)
{
    auto *reset = new QWidget(content);
    auto *resetColumn = new QVBoxLayout(reset);
    resetColumn->setContentsMargins(0, 0, 0, 0);
    resetColumn->setSpacing(12);
    m_resetPreferences = new QPushButton(L::Permissions::resetPreferences(), reset);
    m_resetPreferences->setObjectName(QStringLiteral("resetPreferences"));
    connect(m_resetPreferences, &QPushButton::clicked, this, &PermissionsSettingsView::resetPreferences);
    resetColumn->addWidget(m_resetPreferences, 0, Qt::AlignLeft);
    resetColumn->addWidget(OnboardingStyle::label(L::Permissions::resetPreferencesHelp(), TextStyle::caption(),
                                                  OnboardingStyle::Tone::Secondary, reset));
    m_resetMessage = new QLabel(reset);
    m_resetMessage->setObjectName(QStringLiteral("resetMessage"));
    m_resetMessage->setFont(TextStyle::caption());
    m_resetMessage->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::green().name()));
    // A hidden widget takes no room in the layout, so the box grows only while resetPreferences
    // shows its confirmation.
    m_resetMessage->setVisible(false);
    resetColumn->addWidget(m_resetMessage);
    return reset;
}

QWidget *PermissionsSettingsView::buildOnboardingAgain(QWidget *content)
{
    auto *onboarding = new QWidget(content);
    auto *onboardingColumn = new QVBoxLayout(onboarding);
    onboardingColumn->setContentsMargins(0, 0, 0, 0);
    onboardingColumn->setSpacing(12);
    auto *resetOnboarding = new QPushButton(L::Permissions::resetOnboarding(), onboarding);
    resetOnboarding->setObjectName(QStringLiteral("resetOnboarding"));
    connect(resetOnboarding, &QPushButton::clicked, this, &PermissionsSettingsView::resetOnboarding);
    onboardingColumn->addWidget(resetOnboarding, 0, Qt::AlignLeft);
    onboardingColumn->addWidget(OnboardingStyle::label(L::Permissions::resetOnboardingHelp(), TextStyle::caption(),
                                                       OnboardingStyle::Tone::Secondary, onboarding));
    return onboarding;
}

QWidget *PermissionsSettingsView::buildDiagnostics(QWidget *content)
{
    auto *diagnostics = new QWidget(content);
    auto *diagnosticsColumn = new QVBoxLayout(diagnostics);
    diagnosticsColumn->setContentsMargins(0, 0, 0, 0);
    diagnosticsColumn->setSpacing(12);
    diagnosticsColumn->addLayout(buildHotkeyStatus(diagnostics));
    auto *divider = new QFrame(diagnostics);
    // The line is drawn by the 1 px height and the background colour, not by a frame; palette(mid)
    // takes its colour from the widget's palette.
    divider->setFrameShape(QFrame::NoFrame);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: palette(mid);"));
    diagnosticsColumn->addWidget(divider);
    // The slot parameter is generic so that both member functions and plain lambdas fit. Capturing
    // by reference is fine because the helper is used only within this method; the connection gets
    // its own copy of the slot.
    const auto addButton = [&](const QString &name, const QString &text, auto slot) {
        auto *button = new QPushButton(text, diagnostics);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, slot);
        diagnosticsColumn->addWidget(button, 0, Qt::AlignLeft);
        return button;
    };
    addButton(QStringLiteral("testHotkeys"), L::Permissions::testHotkeys(), &PermissionsSettingsView::testHotkeys);
    // The hook is looked up at click time, so it may be installed after the tab was built. Without
    // one the button does nothing.
    QPushButton *report = addButton(QStringLiteral("hotkeyDiagnostics"), L::Permissions::hotkeyDiagnostics(), [] {
        if (permissionsTabHooks().showHotkeyReport)
            permissionsTabHooks().showHotkeyReport();
    });
    report->setToolTip(L::Permissions::hotkeyDiagnosticsHelp());
    addButton(QStringLiteral("debugPermissions"), L::Permissions::debugPermissions(),
              &PermissionsSettingsView::showDebugPermissions);
    addButton(QStringLiteral("exportLogs"), L::Permissions::exportLogs(), &PermissionsSettingsView::exportLogs);
    diagnosticsColumn->addWidget(OnboardingStyle::label(L::Permissions::exportLogsHelp(), TextStyle::caption(),
                                                        OnboardingStyle::Tone::Secondary, diagnostics));
    return diagnostics;
}

// Returns a layout without a parent, which the caller's addLayout takes over; the widgets belong
// to diagnostics from the start. The two text labels stay empty until updateHotkeyStatusLine fills
// them.
QHBoxLayout *PermissionsSettingsView::buildHotkeyStatus(QWidget *diagnostics)
{
    auto *status = new QHBoxLayout;
    status->setContentsMargins(0, 4, 0, 4);
    m_hotkeyIcon = new QLabel(diagnostics);
    status->addWidget(m_hotkeyIcon);
    auto *statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(2);
    m_hotkeyTitle = OnboardingStyle::label(QString(), OnboardingStyle::font(12, QFont::Medium),
                                           OnboardingStyle::Tone::Primary, diagnostics);
    m_hotkeyTitle->setObjectName(QStringLiteral("hotkeyStatus"));
    statusTexts->addWidget(m_hotkeyTitle);
    m_hotkeyChecked = OnboardingStyle::label(QString(), TextStyle::caption(), OnboardingStyle::Tone::Secondary,
                                             diagnostics);
    statusTexts->addWidget(m_hotkeyChecked);
    status->addLayout(statusTexts, 1);
    auto *statusRefresh = new QToolButton(diagnostics);
    statusRefresh->setObjectName(QStringLiteral("refreshHotkeyStatus"));
    statusRefresh->setText(L::Permissions::refresh());
    statusRefresh->setAutoRaise(true);
    statusRefresh->setFocusPolicy(Qt::StrongFocus);
    connect(statusRefresh, &QToolButton::clicked, this, &PermissionsSettingsView::checkHotkeyStatus);
    status->addWidget(statusRefresh);
    return status;
}

PermissionsSettingsView::~PermissionsSettingsView()
{
    // Ends a wait that is still running before the tab goes away. The monitor is a child and is
    // deleted only after this body, so the pointer is still valid here.
    m_monitor->stopMonitoring();
}

QWidget *PermissionsSettingsView::buildSection(const QString &header, QWidget *body)
{
    // Takes over the body's current parent, so the body must have been created with one. This has
    // to be read before the body moves into the box further down, or the section would end up
    // inside its own box.
    auto *section = new QWidget(body->parentWidget());
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = OnboardingStyle::label(header, TextStyle::caption(), OnboardingStyle::Tone::Secondary, section);
    // Works on a copy of the caption font, so that only this title turns semi-bold and its size
    // stays that of other captions.
    title->setFont([] {
        QFont font = TextStyle::caption();
        font.setWeight(QFont::DemiBold);
        return font;
    }());
    column->addWidget(title);
    auto *box = new QFrame(section);
    box->setObjectName(QStringLiteral("permissionsSection"));
    box->setFrameShape(QFrame::StyledPanel);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 10, 12, 10);
    body->setParent(box);
    boxColumn->addWidget(body);
    column->addWidget(box);
    return section;
}

void PermissionsSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tabLog(QStringLiteral("Permissions settings view appeared"));
    // Counted here and not in refreshStates, so that clicks on the refresh button do not add to
    // appearanceRefreshes().
    ++m_appearanceRefreshes;
    refreshStates();
    // The hotkey status has no change signal in this tab, so it is checked again on showing;
    // otherwise the line would keep its old result until someone clicks its refresh button.
    checkHotkeyStatus();
}

void PermissionsSettingsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Other change events need only the base class. After a palette change the styles set through
    // OnboardingStyle are applied again, so that the tab matches the new colours.
    if (event->type() == QEvent::PaletteChange)
        OnboardingStyle::restyle(this);
}

void PermissionsSettingsView::refreshStates()
{
    // No result comes back here: the rows redraw when the coordinator emits changed.
    m_coordinator.refreshStatesAsync();
}

// Clears the stored preferences at once and then confirms in two timed steps. After a click at 0
// ms the button is enabled and the message shown at 500 ms, and the message goes at 2500 ms. With
// a second click at 1000 ms the message is set again at 1500 ms, but the first clear still hides
// it at 2500 ms.
void PermissionsSettingsView::resetPreferences()
{
    // Keeps further clicks out until the first timer has fired.
    m_resetPreferences->setEnabled(false);
    m_coordinator.resetAllPreferences();
    QPointer<PermissionsSettingsView> self(this);
    // The tab is the timer's context object, so the lambda does not run once the tab is destroyed;
    // that is why self is used in it without a check. The same holds for the inner timer.
    QTimer::singleShot(500, this, [self] {
        self->m_resetPreferences->setEnabled(true);
        self->m_resetMessage->setText(L::Permissions::preferencesReset());
        self->m_resetMessage->setVisible(true);
        // A later click does not cancel this clear.
        QTimer::singleShot(2000, self, [self] {
            self->m_resetMessage->clear();
            self->m_resetMessage->setVisible(false);
        });
    });
    tabLog(QStringLiteral("User reset permission preferences"), LogCategory::Permissions);
}

void PermissionsSettingsView::resetOnboarding()
{
    const int answer = PermissionAlerts::run({L::Permissions::resetOnboardingTitle(),
                                              L::Permissions::resetOnboardingMessage(),
                                              {L::Permissions::resetButton(), L::Common::cancel()},
                                              PermissionAlerts::Style::Informational});
    // Answer 0 is the reset button. Any other answer leaves the onboarding state as it was and
    // logs nothing.
    if (answer != 0)
        return;
    // Reset before the notification is posted, so that whatever opens the assistant already finds
    // the state cleared.
    OnboardingState::shared().reset();
    NotificationCenter::instance().post(AppNotifications::openSetupAssistant);
    tabLog(QStringLiteral("User reset onboarding"), LogCategory::Onboarding);
}

void PermissionsSettingsView::checkHotkeyStatus()
{
    const bool permission = AccessibilityTrust::isTrusted();
    // An empty hook counts as not registered, so the tab shows the hotkeys as inactive until the
    // shell has installed its hooks.
    const bool registered = permissionsTabHooks().hotkeysRegistered && permissionsTabHooks().hotkeysRegistered();
    // Both conditions are needed: access without registration, or registration without access,
    // still shows as inactive.
    m_hotkeysActive = permission && registered;
    m_lastStatusCheck = QDateTime::currentDateTime();
    // The hook's answer is logged under the name "monitor". With access but no registration the
    // line ends in "permission=true, monitor=false, active=false".
    tabLog(QStringLiteral("[TARSEL-UI] Hotkey status check: permission=%1, monitor=%2, active=%3")
               .arg(yesNo(permission), yesNo(registered), yesNo(m_hotkeysActive)));
    updateHotkeyStatusLine();
}

// Only paints the cached result and runs no check, so the time shown is that of the last
// checkHotkeyStatus, or of construction if there was none. It shows the time of day without a
// date, in the default locale's short format.
void PermissionsSettingsView::updateHotkeyStatusLine()
{
    m_hotkeyIcon->setPixmap(SymbolIcon::pixmap(
        m_hotkeysActive ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
        m_hotkeysActive ? NamedColor::green() : NamedColor::red(), 16, devicePixelRatioF()));
    m_hotkeyTitle->setText(m_hotkeysActive ? L::Permissions::hotkeysActive() : L::Permissions::hotkeysInactive());
    m_hotkeyChecked->setText(
        L::Permissions::lastChecked(QLocale().toString(m_lastStatusCheck.time(), QLocale::ShortFormat)));
}

void PermissionsSettingsView::testHotkeys()
{
    tabLog(QStringLiteral("[TARSEL-UI] User requested hotkey test/re-registration"));
    // Without access a new registration is not even tried; the user is told how to get access, and
    // no test result is logged.
    if (!AccessibilityTrust::isTrusted()) {
        showPermissionInstructions();
        return;
    }
    // A missing hook gives a status that fails the test below, so the user sees the failure alert
    // instead of nothing.
    const QString status = permissionsTabHooks().registerHotkeys ? permissionsTabHooks().registerHotkeys()
                                                                 : QStringLiteral("NOT REGISTERED");
    QString result;
    // A case-sensitive substring test: "REGISTERED & ACTIVE" passes and "NOT REGISTERED" fails.
    // The text of a failure must therefore not contain these letters in capitals.
    if (status.contains(QLatin1String("ACTIVE"))) {
        PermissionAlerts::run({L::Permissions::hotkeysActiveTitle(), L::Permissions::hotkeysActiveMessage(),
                               {L::Common::ok()}, PermissionAlerts::Style::Informational});
        result = QStringLiteral("success");
    } else {
        result = QStringLiteral("failed");
        // The answer is the button's place in the list: 0 quits, 1 tries again later, and anything
        // else just closes the alert. The status text goes into the message, so the user sees what
        // the hook reported.
        const int answer = PermissionAlerts::run({L::Permissions::hotkeysFailedTitle(),
                                                  L::Permissions::hotkeysFailedMessage(status),
                                                  {L::Permissions::quitNow(), L::Permissions::tryAgainLater(),
                                                   L::Common::cancel()},
                                                  PermissionAlerts::Style::Warning});
        if (answer == 0) {
            if (permissionsTabHooks().quit)
                permissionsTabHooks().quit();
            // Leaves before the result is logged, whether or not a quit hook is set.
            return;
        }
        // Repeats the whole test after two seconds, including the access check, so the next round
        // may end in the instructions instead. This round is still logged as failed. The timer is
        // dropped if the tab is destroyed first.
        if (answer == 1)
            QTimer::singleShot(2000, this, &PermissionsSettingsView::testHotkeys);
    }
    tabLog(QStringLiteral("User tested hotkeys: ") + result, LogCategory::Permissions);
}

void PermissionsSettingsView::showPermissionInstructions()
{
    // Answer 0 opens the settings and 1 starts the monitored wait; cancelling does neither.
    const int answer = PermissionAlerts::run({L::Permissions::accessibilityInstructionsTitle(),
                                              L::Permissions::accessibilityInstructionsMessage(),
                                              {L::Permissions::openSystemSettings(),
                                               L::Permissions::monitorPermission(), L::Common::cancel()},
                                              PermissionAlerts::Style::Warning});
    if (answer == 0) {
        // The coordinator may have no accessibility permission, in which case the button has no
        // effect.
        if (Permission *accessibility = m_coordinator.accessibility())
            accessibility->openSystemSettings();
    } else if (answer == 1) {
        startPermissionMonitoring();
    }
}

// Shows a non-blocking alert while the monitor waits for access, then replaces it with an alert
// about the outcome. It can be called again while an alert is still up, and calls itself when the
// user chooses to try again.
void PermissionsSettingsView::startPermissionMonitoring()
{
    tabLog(QStringLiteral("[TARSEL-UI] Starting permission monitoring..."));
    // At most one waiting alert is kept. deleteLater puts the deletion off until control is back
    // in the event loop, so an alert that is still handling an event is not destroyed under its
    // own feet.
    if (m_monitoringAlert)
        m_monitoringAlert->deleteLater();
    auto *alert = new QMessageBox(QMessageBox::Information, L::Permissions::monitoringTitle(),
                                  L::Permissions::monitoringTitle(), QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("monitoringAlert"));
    alert->setInformativeText(L::Permissions::monitoringMessage());
    QPushButton *stop = alert->addButton(L::Permissions::stopMonitoring(), QMessageBox::RejectRole);
    // The alert deletes itself on closing, and the guarded m_monitoringAlert then turns null, so
    // later code has to test it before use.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_monitoringAlert = alert;
    QPointer<PermissionsSettingsView> self(this);
    // Only a click on this button stops the monitor from here. When the answer closes the alert
    // with done(), the button's clicked signal is not emitted, and so no stop by the user is
    // logged.
    connect(stop, &QPushButton::clicked, this, [self] {
        if (!self)
            return;
        self->m_monitor->stopMonitoring();
        tabLog(QStringLiteral("[TARSEL-UI] User stopped permission monitoring"));
    });
    // The monitor may answer at once (already granted), so the alert is
    // shown first and closed by the answer.
    alert->open();
    m_monitor->startMonitoring(QStringLiteral("accessibility"), 2.0, 30.0, [self](bool granted) {
        // Puts the reaction off to the next turn of the event loop. The alerts below wait for an
        // answer, so opening them directly would hold up the monitor's callback, or
        // startMonitoring itself if the answer came at once.
        QTimer::singleShot(0, self, [self, granted] {
            if (!self)
                return;
            // Closes the waiting alert before the outcome is shown, so the two do not stack. It
            // may be gone already if the user closed it.
            if (self->m_monitoringAlert)
                self->m_monitoringAlert->done(0);
            if (granted) {
                tabLog(QStringLiteral("[TARSEL-UI] Permission detected! Attempting hotkey registration..."));
                PermissionAlerts::run({L::Permissions::permissionGrantedTitle(),
                                       L::Permissions::permissionGrantedMessage(), {L::Common::ok()},
                                       PermissionAlerts::Style::Informational});
                return;
            }
            // Reached when the monitor gives up without access. 0 quits if the shell has a quit
            // hook, 1 starts over with a new alert and a new wait, and anything else ends the
            // matter.
            const int answer = PermissionAlerts::run({L::Permissions::notDetectedTitle(),
                                                      L::Permissions::notDetectedMessage(),
                                                      {L::Permissions::quitNow(), L::Permissions::tryAgain(),
                                                       L::Common::cancel()},
                                                      PermissionAlerts::Style::Warning});
            if (answer == 0) {
                if (permissionsTabHooks().quit)
                    permissionsTabHooks().quit();
            } else if (answer == 1) {
                // Try Again waits once more.
                self->startPermissionMonitoring();
            }
        });
    });
}

// Puts two views side by side: what the platform layer says right now, then what each of the
// coordinator's permissions reports. A difference between them shows where a wrong state comes
// from. Nothing in the tab is changed.
QString PermissionsSettingsView::debugReport() const
{
    QString report = L::Permissions::rawAPIStates() + QStringLiteral("\n\n");
    const bool trusted = AccessibilityTrust::isTrusted();
    report += L::Permissions::accessibilityDisplayName() + QStringLiteral(":\n• X11 key grabs work = ") + yesNo(trusted)
              + QStringLiteral("\n• ") + L::Permissions::state() + QLatin1Char(' ')
              + (trusted ? L::Permissions::grantedMark() : L::Permissions::notGrantedMark()) + QStringLiteral("\n\n");
    // Contacts has to stay last, because the loop writes the "---" separator after that entry and
    // not after the final one as such.
    const std::pair<QString, PimFolderAccess::Kind> folders[] = {
        {L::Permissions::calendarDisplayName(), PimFolderAccess::Kind::Calendars},
        {L::Permissions::remindersDisplayName(), PimFolderAccess::Kind::Reminders},
        {L::Permissions::contactsDisplayName(), PimFolderAccess::Kind::Contacts},
    };
    for (const auto &[name, kind] : folders) {
        const QString root = PimFolderAccess::root(kind);
        // Only 3 earns the granted mark; 0 and 2 share the other one, and the number tells them
        // apart. A denied folder reads "Status = 2" with the not-granted mark.
        const int raw = rawFolderStatus(PimFolderAccess::status(root));
        report += name + QStringLiteral(":\n• Folder = ") + root + QStringLiteral("\n• Status = ")
                  + QString::number(raw) + QStringLiteral("\n• ") + L::Permissions::state() + QLatin1Char(' ')
                  + (raw == 3 ? L::Permissions::grantedMark() : L::Permissions::notGrantedMark());
        report += kind == PimFolderAccess::Kind::Contacts ? QStringLiteral("\n\n---\n") : QStringLiteral("\n\n");
    }
    report += L::Permissions::tarselPermissionStates();
    // Asks checkState here, whereas the rows show what currentState gives them.
    for (Permission *permission : m_coordinator.permissions())
        report += QStringLiteral("\n• ") + permission->identifier() + QStringLiteral(": ")
                  + PermissionStates::rawValue(permission->checkState());
    return report;
}

void PermissionsSettingsView::showDebugPermissions()
{
    PermissionAlerts::run({L::Permissions::debugTitle(), debugReport(), {L::Common::ok()},
                           PermissionAlerts::Style::Informational});
    // Logged once the alert has been answered, since run returns only then. The two lines go to
    // different log categories, Ui and Permissions.
    tabLog(QStringLiteral("[TARSEL-DEBUG] Showed debug permission alert"));
    tabLog(QStringLiteral("User viewed debug permissions"), LogCategory::Permissions);
}

void PermissionsSettingsView::exportLogs()
{
    // A missing hook is treated like a failed export: both give no path and lead to the failure
    // alert.
    const std::optional<QString> path =
        permissionsTabHooks().exportDiagnostics ? permissionsTabHooks().exportDiagnostics() : std::nullopt;
    if (!path) {
        PermissionAlerts::run({L::Permissions::exportFailedTitle(), L::Permissions::exportFailedMessage(),
                               {L::Common::ok()}, PermissionAlerts::Style::Warning});
        return;
    }
    // Showing the file is optional. The export is logged as done even if no hook is there to
    // reveal it, while a failed one has already returned above without this log line.
    if (permissionsTabHooks().revealFile)
        permissionsTabHooks().revealFile(*path);
    tabLog(QStringLiteral("User exported diagnostic logs"), LogCategory::App);
}

#include "moc_PermissionsSettingsView.cpp"
