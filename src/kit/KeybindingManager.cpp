/*
 * Holds the chosen scheme type and the input mode, and announces a change of either by signal. The
 * scheme type is read from the defaults by loadScheme() and written there by setScheme(), while
 * the mode lives in memory only. Help requests go to the scheme object that matches the current
 * type.
 */
#include "kit/KeybindingManager.h"

#include "kit/EmacsScheme.h"
#include "kit/StandardScheme.h"
#include "kit/VimScheme.h"
#include "platform/Defaults.h"

KeybindingManager::KeybindingManager(QObject *parent)
    : QObject(parent)
{
}

const KeybindingScheme &KeybindingManager::currentScheme() const
{
    // Built on the first call and shared by all managers, so a returned reference outlives the
    // manager; it does not follow a later change of scheme.
    static const StandardScheme standard;
    static const VimScheme vim;
    static const EmacsScheme emacs;
    switch (m_schemeType) {
    case KeybindingSchemeType::vim:
        return vim;
    case KeybindingSchemeType::emacs:
        return emacs;
    case KeybindingSchemeType::standard:
        break;
    }
    return standard;
}

void KeybindingManager::loadScheme()
{
    const std::optional<QString> stored = Defaults::standard().string(QLatin1String(schemeKey));
    if (!stored)
        return;
    const std::optional<KeybindingSchemeType> type = keybindingSchemeTypeFromRawValue(*stored);
    // Nothing is written back here: a stored "Vim" matches no raw value, stays in the defaults and
    // changes nothing.
    if (!type || *type == m_schemeType)
        return;
    m_schemeType = *type;
    Q_EMIT schemeTypeChanged(m_schemeType);
}

void KeybindingManager::setScheme(KeybindingSchemeType type)
{
    // Compared before the member is overwritten, as the signal depends on it. The value is stored
    // even when unchanged, which replaces an absent or unrecognised stored text.
    const bool changed = type != m_schemeType;
    m_schemeType = type;
    Defaults::standard().setValue(QLatin1String(schemeKey), keybindingSchemeTypeRawValue(type));
    if (changed)
        Q_EMIT schemeTypeChanged(type);
}

void KeybindingManager::setMode(KeybindingMode mode)
{
    if (mode == m_mode)
        return;
    // Set before the signal, so that a slot reading mode() already sees the new value.
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}

QList<KeybindingScheme::HelpRow> KeybindingManager::helpText(KeybindingContext context) const
{
    return currentScheme().helpText(context);
}

#include "moc_KeybindingManager.cpp"
