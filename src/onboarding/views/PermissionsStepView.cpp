/*
 * Builds the whole permissions page in its constructor: a symbol, a title, a description and then
 * a nested column of permission rows. The coordinator supplies the permissions and is passed on to
 * each row, so it must not be null. Nothing here adds or removes rows afterwards, so the set of
 * rows is fixed once the page exists.
 */
#include "onboarding/views/PermissionsStepView.h"

#include "onboarding/PermissionCoordinator.h"
#include "onboarding/views/OnboardingStyle.h"
#include "onboarding/views/PermissionRowView.h"
#include "kit/NamedColor.h"
#include "base/L.h"

#include <QLabel>
#include <QVBoxLayout>

PermissionsStepView::PermissionsStepView(PermissionCoordinator *coordinator, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PermissionsStepView"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->addWidget(OnboardingStyle::symbol(QStringLiteral("lock.fill"), NamedColor::blue(), 48, this));
    auto *title = OnboardingStyle::label(L::Onboarding::permissions(), OnboardingStyle::font(20, QFont::DemiBold),
                                         OnboardingStyle::Tone::Primary, this);
    title->setObjectName(QStringLiteral("stepTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *description = OnboardingStyle::label(L::Onboarding::permissionsDescription(), OnboardingStyle::font(13),
                                               OnboardingStyle::Tone::Secondary, this);
    description->setAlignment(Qt::AlignCenter);
    description->setContentsMargins(16, 0, 16, 0);
    column->addWidget(description);
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(20, 0, 20, 0);
    rows->setSpacing(12);
    for (Permission *permission : {coordinator->accessibility(), coordinator->calendar(), coordinator->reminders(),
                                   coordinator->contacts()}) {
        // A permission the coordinator does not have gets no row, so rows() may hold fewer than
        // four entries and an index into it does not identify a permission.
        if (!permission)
            continue;
        // The page is the row's parent and deletes it; m_rows only keeps plain pointers for
        // lookup.
        auto *row = new PermissionRowView(permission, coordinator, this);
        m_rows.append(row);
        rows->addWidget(row);
    }
    column->addLayout(rows);
}

#include "moc_PermissionsStepView.cpp"
