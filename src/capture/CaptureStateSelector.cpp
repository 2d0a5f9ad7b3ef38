/*
 * Offers the states as a row of chips and keeps the selected one in step with the model. A click
 * only writes the state and calls touch(); the highlight is set by refresh(), which runs on the
 * model's changed signal and compares each chip's state with the model's.
 */
#include "capture/CaptureStateSelector.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/GTDStateChip.h"
#include "capture/ModularCaptureModel.h"
#include "kit/ThemeAwareView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CaptureStateSelector::CaptureStateSelector(ModularCaptureModel *model, bool isProject, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(CaptureStyle::caption(L::Common::state(), this));
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    const QStringList states = isProject ? QStringList{QStringLiteral("PROJECT")}
                                         : QStringList{QStringLiteral("NEXT"), QStringLiteral("TODO"),
                                                       QStringLiteral("WAITING"), QStringLiteral("SOMEDAY")};
    for (const QString &state : states) {
        // The theme is looked up on the parent, or on this widget when there is none, and handed
        // to the chip once, at creation.
        auto *chip = new GTDStateChip(state, ThemeAwareView::themeFor(parent ? parent : this), this);
        connect(chip, &GTDStateChip::clicked, this, [this, state] {
            m_model->state = state;
            m_model->touch();
        });
        m_chips.append(chip);
        row->addWidget(chip);
    }
    row->addStretch(1);
    stack->addLayout(row);
    connect(m_model, &ModularCaptureModel::changed, this, &CaptureStateSelector::refresh);
    // Marks the state the model already holds, before any change is signalled.
    refresh();
}

void CaptureStateSelector::refresh()
{
    for (GTDStateChip *chip : m_chips)
        chip->setSelected(chip->state() == m_model->state);
}

#include "moc_CaptureStateSelector.cpp"
