/*
 * Lays out one permission as a row of widgets and keeps them in step with a cached state. New
 * states come in from showEvent through reload, from the coordinator's changed signal and from the
 * answer to a request; all of them pass through setCurrentState. That method repaints icon and
 * badge and then calls updateAction, which picks the gear, the busy bar or Grant from the state
 * and m_isRequesting. The row holds plain pointers to the permission and the coordinator, so both
 * must outlive it.
 */
#include "onboarding/views/PermissionSettingRow.h"

#include "onboarding/Permission.h"
#include "onboarding/PermissionAlerts.h"
#include "onboarding/PermissionCoordinator.h"
#include "onboarding/views/OnboardingStyle.h"
#include "onboarding/views/PermissionRowView.h"
#include "onboarding/views/StatusBadge.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "base/L.h"
#include "base/Logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
void rowLog(const QString &text)
{
    Logger::log(text, LogLevel::Info, LogCategory::Ui);
}
} // namespace

PermissionSettingRow::PermissionSettingRow(Permission *permission, PermissionCoordinator *coordinator,
                                           QWidget *parent)
    : QWidget(parent)
    , m_permission(permission)
    , m_coordinator(coordinator)
{
    setObjectName(QStringLiteral("permissionSettingRow.") + permission->identifier());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setFixedWidth(32);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto *name = OnboardingStyle::label(permission->displayName(), TextStyle::headline(),
                                        OnboardingStyle::Tone::Primary, this);
    name->setWordWrap(false);
    titleLine->addWidget(name);
    // For an optional permission m_required stays null, so callers of requiredTag() must allow for
    // that.
    if (permission->isRequired()) {
        m_required = new QLabel(L::Permissions::required(), this);
        m_required->setObjectName(QStringLiteral("requiredTag"));
        m_required->setFont(TextStyle::caption2());
        // HexArgb puts alpha first: the tint (255, 59, 48, 51) becomes #33ff3b30, which is red at
        // 51/255 = 20% opacity.
        m_required->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px;")
                                      .arg(NamedColor::red().name(), QColor(255, 59, 48, 51).name(QColor::HexArgb)));
        titleLine->addWidget(m_required);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    auto *purpose = OnboardingStyle::label(permission->purpose(), TextStyle::caption(),
                                           OnboardingStyle::Tone::Secondary, this);
    // Room for two lines of text plus 2 px of slack: a line spacing of 14 gives a cap of 30 px,
    // and longer text is cut off there.
    purpose->setMaximumHeight(purpose->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(purpose);
    row->addLayout(texts, 1);

    m_badge = new StatusBadge(m_currentState, this);
    row->addWidget(m_badge);

    m_settings = new QToolButton(this);
    m_settings->setObjectName(QStringLiteral("openSettings.") + permission->identifier());
    m_settings->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("gear"),
                                                 OnboardingStyle::color(parent, OnboardingStyle::Tone::Secondary), 16,
                                                 devicePixelRatioF())));
    m_settings->setAutoRaise(true);
    m_settings->setToolTip(L::Permissions::openSystemSettingsHelp());
    m_settings->setAccessibleName(L::Permissions::openSystemSettingsHelp() + QLatin1Char(' ')
                                  + permission->displayName());
    m_settings->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_settings);
    m_busy = new QProgressBar(this);
    // An equal minimum and maximum of 0 makes Qt draw a moving busy indicator instead of a
    // percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(48);
    m_busy->setMaximumHeight(8);
    row->addWidget(m_busy);
    m_grant = new QPushButton(L::Permissions::grant(), this);
    m_grant->setObjectName(QStringLiteral("grant.") + permission->identifier());
    m_grant->setAccessibleName(L::Permissions::grant() + QLatin1Char(' ') + permission->displayName());
    // Inside a QDialog a push button is auto-default, and Enter could then start a permission
    // request by accident.
    m_grant->setAutoDefault(false);
    row->addWidget(m_grant);

    connect(m_grant, &QPushButton::clicked, this, &PermissionSettingRow::requestPermission);
    connect(m_settings, &QToolButton::clicked, this, [this] { m_permission->openSystemSettings(); });
    // Copied into the lambda by value, because the lambda outlives this constructor.
    const QString identifier = permission->identifier();
    // The signal is not filtered by permission: the row reads its own state again on each change,
    // even if another permission caused it.
    connect(coordinator, &PermissionCoordinator::changed, this, [this, identifier] {
        rowLog(QStringLiteral("Coordinator changed for: ") + identifier);
        const PermissionState previous = m_currentState;
        const PermissionState fresh = m_permission->currentState();
        rowLog(identifier + QStringLiteral(" updated: ") + PermissionStates::rawValue(previous) + QStringLiteral(" -> ")
               + PermissionStates::rawValue(fresh));
        setCurrentState(fresh);
    });
    // Must stay after the last widget is built, since updateAction uses the gear, the busy bar and
    // Grant. It shows NotDetermined for now; the real state is first read in showEvent or on a
    // coordinator change.
    setCurrentState(m_currentState);
}

void PermissionSettingRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Comes before the log line, so that the log shows the fresh state and not the one cached
    // while the row was hidden.
    reload();
    rowLog(QStringLiteral("Permission row appeared: ") + m_permission->identifier() + QStringLiteral(" = ")
           + PermissionStates::rawValue(m_currentState));
}

void PermissionSettingRow::reload()
{
    setCurrentState(m_permission->currentState());
}

void PermissionSettingRow::setCurrentState(PermissionState state)
{
    // Stored first, because updateAction reads the member and not the argument.
    m_currentState = state;
    m_icon->setPixmap(SymbolIcon::pixmap(m_permission->iconName(), PermissionRowView::stateColor(state), 22,
                                         devicePixelRatioF()));
    m_badge->setState(state);
    updateAction();
}

void PermissionSettingRow::updateAction()
{
    const bool authorized = m_currentState == PermissionState::Authorized;
    // Read before the visibility changes, because hiding a focused widget makes Qt move the focus
    // elsewhere.
    const bool grantHadFocus = m_grant->hasFocus();
    m_settings->setVisible(authorized);
    // Authorized wins over a running request: if access turns up while m_isRequesting is still
    // true, the gear shows and the busy bar hides.
    m_busy->setVisible(!authorized && m_isRequesting);
    m_grant->setVisible(!authorized && !m_isRequesting);
    // Keeps keyboard users in the row when the gear directly replaces Grant. When a request
    // starts, neither button is visible and the focus is left to Qt.
    if (grantHadFocus && !m_grant->isVisible() && m_settings->isVisible())
        m_settings->setFocus();
}

void PermissionSettingRow::requestPermission()
{
    // Set before the coordinator is called, so that an immediate answer can clear it again. Hiding
    // Grant also keeps a second click from starting another request.
    m_isRequesting = true;
    updateAction();
    // The answer may arrive after the row has been destroyed; the guarded pointer is null then and
    // the answer is dropped.
    QPointer<PermissionSettingRow> self(this);
    m_coordinator->requestPermission(m_permission->identifier(), true, [self](PermissionState state) {
        if (!self)
            return;
        // Cleared before setCurrentState, whose updateAction would otherwise keep the busy bar up
        // after a refusal.
        self->m_isRequesting = false;
        self->setCurrentState(state);
        // Global hotkeys need another login, which the request itself has
        // explained; no setting can change that, so nothing is offered.
        if (state != PermissionState::Authorized && self->m_permission->identifier() != QLatin1String("accessibility"))
            self->offerSystemSettings();
    });
}

void PermissionSettingRow::offerSystemSettings()
{
    const QString name = m_permission->displayName();
    // Answer 0 is the first button, which opens the settings; other answers leave things as they
    // are. The name is lowercased for use in the message text, so "Calendars" would read
    // "calendars".
    const int answer = PermissionAlerts::run({L::Permissions::permissionAccessTitle(name),
                                              L::Permissions::permissionAccessMessage(name.toLower()),
                                              {L::Permissions::openSystemSettings(), L::Permissions::notNow()},
                                              PermissionAlerts::Style::Informational});
    if (answer == 0)
        m_permission->openSystemSettings();
}

#include "moc_PermissionSettingRow.cpp"
