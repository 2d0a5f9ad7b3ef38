#pragma once

#include "capture/CaptureChip.h"

class Theme;

// The chip of one GTD state keyword in the full capture sheet and the
// modular capture form: the state's symbol and localized name, in the
// theme's colour of the state while selected.
class GTDStateChip : public CaptureChip
{
    Q_OBJECT

public:
    GTDStateChip(const QString &state, const Theme &theme, QWidget *parent = nullptr);

    QString state() const { return m_state; }
    // The kit's symbol of an exact keyword (GTDStateStyle::stateSymbol),
    // DONE drawn as a plain circle.
    static QString symbolFor(const QString &state);

private:
    QString m_state;
};
