#pragma once

#include "capture/GTDHorizon.h"

#include <QList>
#include <QWidget>

#include <optional>

class CaptureChip;

// Chooses the horizon a project serves: None, H3, H4, H5 chips. The value
// is the raw horizon (3, 4, 5) or none; "None" is selected for no value and
// for any number without a horizon, and choosing it clears the value.
class CaptureHorizonPicker : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureHorizonPicker(QWidget *parent = nullptr);

    std::optional<int> horizon() const { return m_horizon; }
    void setHorizon(std::optional<int> horizon);
    GTDHorizon currentHorizon() const;
    CaptureChip *chip(GTDHorizon horizon) const;

Q_SIGNALS:
    void horizonChanged(std::optional<int> horizon);

private:
    void refresh();

    std::optional<int> m_horizon;
    QList<CaptureChip *> m_chips;
};
