/*
 * Shows the model's focus and evergreen flags as checkboxes and writes each tick straight back,
 * followed by touch() to report the edit. The flags are read only while the widget is built, so a
 * later change in the model does not move the ticks.
 */
#include "capture/CaptureFocusToggles.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/ModularCaptureModel.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"

#include <QCheckBox>
#include <QVBoxLayout>

CaptureFocusToggles::CaptureFocusToggles(ModularCaptureModel *model, bool showEvergreen, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    auto *focus = new QCheckBox(L::Capture::addToFocus(), this);
    focus->setObjectName(QStringLiteral("focusCheck"));
    focus->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("star.fill"), NamedColor::yellow(), 14)));
    focus->setChecked(m_model->isFocus);
    // Connected after setChecked, so that showing a flag that is already on does not count as an
    // edit by the user.
    connect(focus, &QCheckBox::toggled, this, [this](bool on) {
        m_model->isFocus = on;
        m_model->touch();
    });
    stack->addWidget(focus);
    // Without this box the model's isEvergreen keeps whatever value it had; hiding the choice does
    // not clear it.
    if (showEvergreen) {
        auto *evergreen = new QCheckBox(L::Capture::evergreenProject(), this);
        evergreen->setObjectName(QStringLiteral("evergreenCheck"));
        evergreen->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("leaf.fill"), NamedColor::green(), 14)));
        evergreen->setChecked(m_model->isEvergreen);
        connect(evergreen, &QCheckBox::toggled, this, [this](bool on) {
            m_model->isEvergreen = on;
            m_model->touch();
        });
        stack->addWidget(evergreen);
        stack->addWidget(CaptureStyle::caption(L::Capture::ongoingNeverCompletes(), this));
    }
}

#include "moc_CaptureFocusToggles.cpp"
