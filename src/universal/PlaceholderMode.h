#pragma once

#include "universal/WindowMode.h"

// A mode that is not built yet: its content names the mode and the phase in
// which it is to come; it lists no keys and declines every key.
class PlaceholderMode : public WindowMode
{
public:
    PlaceholderMode(QString id, QString title, QString icon);

    QString id() const { return m_id; }
    // search 1, kanban 2, capture, agenda and review 4, lists 5, else 0.
    int phaseNumber() const;

    QString modeIdentifier() const override { return m_id; }
    QString title() const override { return m_title; }
    QString icon() const override { return m_icon; }
    QWidget *content() override;
    QList<KeyBinding> keyBindings() const override { return {}; }
    bool onKeyPress(const KeyEvent &) override { return false; }
    bool showModeTabs() const override { return true; }

private:
    QString m_id;
    QString m_title;
    QString m_icon;
};
