#pragma once

#include "kit/KeybindingMode.h"
#include "kit/KeybindingScheme.h"
#include "kit/KeybindingSchemeType.h"

#include <QObject>

#include <memory>

// The chosen key-binding scheme, kept in the defaults under
// "keybindingScheme", and the current input mode. Answers the chosen
// scheme's help table. Main thread only.
class KeybindingManager : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *schemeKey = "keybindingScheme";

    // Starts with the standard scheme in normal mode; loadScheme() reads the
    // stored choice from the standard defaults.
    explicit KeybindingManager(QObject *parent = nullptr);

    KeybindingSchemeType schemeType() const { return m_schemeType; }
    KeybindingMode mode() const { return m_mode; }
    const KeybindingScheme &currentScheme() const;

    // Takes the stored scheme when it is exactly one of the raw values; any
    // other text, or none, leaves the scheme as it is.
    void loadScheme();
    // Makes the scheme current and stores its raw value.
    void setScheme(KeybindingSchemeType type);
    void setMode(KeybindingMode mode);

    QList<KeybindingScheme::HelpRow> helpText(KeybindingContext context) const;

Q_SIGNALS:
    void schemeTypeChanged(KeybindingSchemeType type);
    void modeChanged(KeybindingMode mode);

private:
    KeybindingSchemeType m_schemeType = KeybindingSchemeType::standard;
    KeybindingMode m_mode = KeybindingMode::normal;
};
