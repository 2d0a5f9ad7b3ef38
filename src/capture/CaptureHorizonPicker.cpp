/*
 * Offers one chip per horizon and keeps the choice as an optional raw number. A click stores the
 * value, refreshes the chips and then emits horizonChanged; setHorizon does the same without the
 * signal. The chips stand in the order of GTDHorizons::allCases(), and both chip() and refresh()
 * match them by position, so that order must not differ between calls.
 */
#include "capture/CaptureHorizonPicker.h"

#include "base/L.h"
#include "capture/CaptureChip.h"
#include "capture/CaptureStyle.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CaptureHorizonPicker::CaptureHorizonPicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CaptureHorizonPicker"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(CaptureStyle::symbol(QStringLiteral("scope"), NamedColor::purple(), 11, this));
    heading->addWidget(CaptureStyle::caption(L::Capture::horizonAlignment(), this));
    QLabel *hint = CaptureStyle::caption(L::Capture::whatGoalSupports(), this);
    hint->setFont(TextStyle::caption2());
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(CaptureStyle::rgba(NamedColor::secondary(), 0.7)));
    heading->addWidget(hint);
    heading->addStretch(1);
    stack->addLayout(heading);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (GTDHorizon horizon : GTDHorizons::allCases()) {
        auto *chip = new CaptureChip(GTDHorizons::symbol(horizon), GTDHorizons::chipLabel(horizon),
                                     GTDHorizons::color(horizon), this);
        // Named the same in every language.
        chip->setObjectName(QStringLiteral("horizon:")
                            + (horizon == GTDHorizon::none ? QStringLiteral("None") : GTDHorizons::shortLabel(horizon)));
        chip->setToolTip(GTDHorizons::helpText(horizon));
        chip->setMetrics(10, 6, 6, 0.25);
        connect(chip, &CaptureChip::clicked, this, [this, horizon] {
            // "None" is stored as no value, not as its raw number, so listeners need to test for
            // one case only.
            m_horizon = horizon == GTDHorizon::none ? std::nullopt : std::optional<int>(GTDHorizons::rawValue(horizon));
            // The chips are updated before the signal goes out, so a listener finds the picker
            // already in its new state. Clicking the selected chip again emits too.
            refresh();
            Q_EMIT horizonChanged(m_horizon);
        });
        m_chips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    stack->addLayout(chips);
    refresh();
}

void CaptureHorizonPicker::setHorizon(std::optional<int> horizon)
{
    // The number is kept as given: with one that has no horizon, horizon() still returns it while
    // "None" is shown as selected. No signal is sent, so a form can load a value without hearing
    // it back as an edit.
    m_horizon = horizon;
    refresh();
}

GTDHorizon CaptureHorizonPicker::currentHorizon() const
{
    if (!m_horizon)
        return GTDHorizon::none;
    return GTDHorizons::fromRawValue(*m_horizon).value_or(GTDHorizon::none);
}

CaptureChip *CaptureHorizonPicker::chip(GTDHorizon horizon) const
{
    // A horizon not in the list has index -1, for which value() returns a null pointer.
    return m_chips.value(int(GTDHorizons::allCases().indexOf(horizon)));
}

void CaptureHorizonPicker::refresh()
{
    const GTDHorizon current = currentHorizon();
    const QList<GTDHorizon> cases = GTDHorizons::allCases();
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(cases.at(i) == current);
}

#include "moc_CaptureHorizonPicker.cpp"
