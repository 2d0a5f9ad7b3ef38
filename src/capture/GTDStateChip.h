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
    // By exact keyword: NEXT, TODO, WAITING, SOMEDAY and PROJECT have their
    // own symbols; anything else a circle.
    static QString symbolFor(const QString &state);

private:
    QString m_state;
};
