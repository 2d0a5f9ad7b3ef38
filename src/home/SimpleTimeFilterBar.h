#pragma once

#include "data/filters/TaskFilterSettings.h"

#include <QPointer>
#include <QWidget>

class FilterBarButton;
#include <QFrame>

// A filter button whose popover edits the time range and the two quick
// filters of one task filter. Edits are made on a draft; only Apply hands
// the new settings to the owner (settingsApplied). Cancel, or a click
// outside, drops the draft.
class SimpleTimeFilterBar : public QWidget
{
    Q_OBJECT
public:
    explicit SimpleTimeFilterBar(const TaskFilterSettings &settings, QWidget *parent = nullptr);

    const TaskFilterSettings &settings() const { return m_settings; }
    void setSettings(const TaskFilterSettings &settings);

    // The label of the applied settings: month, week, today, else all.
    static QString filterLabel(const TaskFilterSettings &settings);
    static int quickFilterCount(const TaskFilterSettings &settings);
    // The draft after Reset: NEXT and TODO, sort by state, today only.
    static TaskFilterSettings resetValue();

    void openPopover();
    QFrame *popover() const { return m_popover; }
    FilterBarButton *button() const { return m_button; }

Q_SIGNALS:
    void settingsApplied(const TaskFilterSettings &settings);

private:
    void refreshButton();
    void buildPopover();
    void refreshPopover();

    TaskFilterSettings m_settings;
    TaskFilterSettings m_draft;
    FilterBarButton *m_button;
    QPointer<QFrame> m_popover;
};
