/*
 * Paints one permission state as a dot and a word. The stored state is the single input: text()
 * turns it into the word for the accessible name, the size and the painting, while
 * PermissionRowView supplies the dot's colour. sizeHint() and paintEvent() share the same font and
 * spacing constants, so a change to one layout must be made in the other or the word is cut off.
 */
#include "onboarding/views/StatusBadge.h"

#include "onboarding/views/OnboardingStyle.h"
#include "onboarding/views/PermissionRowView.h"
#include "base/L.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int badgeDot = 8;
constexpr int badgeSpacing = 4;

QFont badgeFont()
{
    return OnboardingStyle::font(11);
}
} // namespace

StatusBadge::StatusBadge(PermissionState state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("statusBadge"));
    setAccessibleName(text(state));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusBadge::setState(PermissionState state)
{
    m_state = state;
    setAccessibleName(text(state));
    // The words differ in width, so the layout has to ask for sizeHint() again; the repaint is
    // requested separately because the colour may change while the size does not.
    updateGeometry();
    update();
}

QString StatusBadge::text(PermissionState state)
{
    switch (state) {
    case PermissionState::Denied: return L::Permissions::denied();
    case PermissionState::Authorized: return L::Permissions::granted();
    case PermissionState::Restricted: return L::Permissions::restricted();
    case PermissionState::NotDetermined: break;
    }
    return L::Permissions::notSet();
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetrics metrics(badgeFont());
    // A word 40 pixels wide in a font 14 high gives 8 + 4 + 40 + 2 = 54 by 14.
    return {badgeDot + badgeSpacing + metrics.horizontalAdvance(text(m_state)) + 2, qMax(badgeDot, metrics.height())};
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int middle = height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(PermissionRowView::stateColor(m_state));
    // The halved height is a whole number: heights 14 and 15 both give middle 7, so the dot spans
    // 3 to 11.
    painter.drawEllipse(QRectF(0, middle - badgeDot / 2.0, badgeDot, badgeDot));
    painter.setFont(badgeFont());
    painter.setPen(OnboardingStyle::color(this, OnboardingStyle::Tone::Secondary));
    painter.drawText(QRect(badgeDot + badgeSpacing, 0, width() - badgeDot - badgeSpacing, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text(m_state));
}

#include "moc_StatusBadge.cpp"
