/*
 * Shows one permission and keeps no truth of its own: refresh reads the state from the permission
 * and derives the icon colour, the check mark and the Grant button from it. A click on Grant sends
 * a request to the coordinator, and the row changes when the coordinator's changed signal runs
 * refresh. The background is painted by the row itself, beneath its child widgets.
 */
#include "onboarding/views/PermissionRowView.h"

#include "onboarding/Permission.h"
#include "onboarding/PermissionCoordinator.h"
#include "onboarding/views/OnboardingStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "base/L.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Neither pointer is owned here. Both are used after construction, by refresh and by the Grant
// button, so they must outlive the row.
PermissionRowView::PermissionRowView(Permission *permission, PermissionCoordinator *coordinator, QWidget *parent)
    : QWidget(parent)
    , m_permission(permission)
    , m_coordinator(coordinator)
{
    // The identifier makes the name differ from row to row, so a single row can be found by it.
    setObjectName(QStringLiteral("permissionRow.") + permission->identifier());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    m_icon = new QLabel(this);
    m_icon->setFixedWidth(24);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = OnboardingStyle::label(permission->displayName(), OnboardingStyle::font(13, QFont::Medium),
                                        OnboardingStyle::Tone::Primary, this);
    texts->addWidget(name);
    auto *purpose = OnboardingStyle::label(permission->purpose(), OnboardingStyle::font(11),
                                           OnboardingStyle::Tone::Secondary, this);
    texts->addWidget(purpose);
    // The stretch gives the texts the spare width and keeps the check mark or the button at the
    // right edge.
    row->addLayout(texts, 1);
    m_check = new QLabel(this);
    // Drawn once, since its colour is fixed; refresh just shows or hides it. The icon's colour
    // depends on the state, so refresh draws that one anew.
    m_check->setPixmap(SymbolIcon::pixmap(QStringLiteral("checkmark.circle.fill"), NamedColor::green(), 18,
                                          devicePixelRatioF()));
    m_check->setAccessibleName(L::Permissions::granted());
    row->addWidget(m_check);
    m_grant = new QPushButton(L::Permissions::grant(), this);
    m_grant->setObjectName(QStringLiteral("grant.") + permission->identifier());
    m_grant->setAccessibleName(L::Permissions::grant() + QLatin1Char(' ') + permission->displayName());
    m_grant->setAutoDefault(false);
    row->addWidget(m_grant);

    const QString identifier = permission->identifier();
    // The result callback is empty because the row takes the outcome from the changed signal,
    // which also covers changes that did not start from this button.
    connect(m_grant, &QPushButton::clicked, this, [this, identifier] {
        // The coordinator explains, asks or skips; its announcement redraws.
        m_coordinator->requestPermission(identifier, true, [](PermissionState) {});
    });
    connect(coordinator, &PermissionCoordinator::changed, this, &PermissionRowView::refresh);
    // Until this first run the icon has no picture, and the check mark and the button would both
    // be visible.
    refresh();
}

QColor PermissionRowView::stateColor(PermissionState state)
{
    switch (state) {
    case PermissionState::Denied: return NamedColor::red();
    case PermissionState::Authorized: return NamedColor::green();
    case PermissionState::Restricted: return NamedColor::orange();
    case PermissionState::NotDetermined: break;
    }
    // The grey for a permission that has not been decided yet.
    return QColor(142, 142, 147);
}

void PermissionRowView::refresh()
{
    m_state = m_permission->currentState();
    m_icon->setPixmap(SymbolIcon::pixmap(m_permission->iconName(), stateColor(m_state), 18, devicePixelRatioF()));
    const bool granted = m_state == PermissionState::Authorized;
    // Must be read before the button is hidden, because Qt takes the focus away from a hidden
    // widget and the answer would then be false.
    const bool grantHadFocus = m_grant->hasFocus();
    m_check->setVisible(granted);
    m_grant->setVisible(!granted);
    // The keyboard goes on to the page's way forward when the focused
    // button goes away, so Return does not grant the next permission.
    if (granted && grantHadFocus) {
        // The row has no link to the navigation bar, so it looks the forward button up by object
        // name across the window. That name must match the one set in OnboardingNavigationBar. In
        // a window without such a button the focus moves to the next widget in tab order.
        if (auto *next = window()->findChild<QPushButton *>(QStringLiteral("onboardingNext")))
            next->setFocus();
        else
            focusNextChild();
    }
}

void PermissionRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read at each paint, so the background follows the theme without help from restyle.
    QColor fill = OnboardingStyle::color(this, OnboardingStyle::Tone::Secondary);
    fill.setAlphaF(0.05 * 2); // the secondary colour is lighter than the system's
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, fill);
}

#include "moc_PermissionRowView.cpp"
