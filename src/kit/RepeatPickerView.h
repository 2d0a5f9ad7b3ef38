#pragma once

#include "data/RepeatSettings.h"

#include <QFrame>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QSpinBox;
class QToolButton;

// The editor of one task repetition. The host owns the value: it hands it in
// with setSettings() and takes every edit from settingsChanged() (or reads
// settings() when it saves); the picker sends and stores nothing.
//
// Full layout: a framed block with a "Repeat" checkbox and, while repetition
// is on, the interval and unit, the weekday (weekly only), the base date and
// the summary line; turning repetition off keeps the other fields as they
// were. Compact layout: one row of an unlabelled checkbox, the repeat symbol
// and the summary (or "Repeat" while off).
class RepeatPickerView : public QFrame
{
    Q_OBJECT

public:
    explicit RepeatPickerView(bool compact = false, QWidget *parent = nullptr);

    bool isCompact() const { return m_compact; }
    RepeatSettings settings() const { return m_settings; }
    // Shows the value; does not emit settingsChanged.
    void setSettings(const RepeatSettings &settings);

Q_SIGNALS:
    // After each edit by the user, with the whole new value.
    void settingsChanged(const RepeatSettings &settings);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildFull();
    // The full picker's rows, top to bottom, and its controls' connections.
    QLayout *buildFullHeader();
    QLayout *buildIntervalRow();
    QWidget *buildWeekdayRow();
    QLayout *buildFromRow();
    void connectFullControls();
    void buildCompact();
    void refresh();
    void edit(const std::function<void(RepeatSettings &)> &change);

    bool m_compact = false;
    bool m_refreshing = false;
    RepeatSettings m_settings;
    QCheckBox *m_enabled = nullptr;
    QLabel *m_symbol = nullptr;
    QLabel *m_compactText = nullptr;
    QWidget *m_details = nullptr;
    QSpinBox *m_interval = nullptr;
    QComboBox *m_frequency = nullptr;
    QWidget *m_weekdayRow = nullptr;
    QList<QToolButton *> m_dayButtons;
    QComboBox *m_fromDate = nullptr;
    QLabel *m_summary = nullptr;
};
