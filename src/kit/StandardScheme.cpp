/*
 * Returns a fixed table that pairs key names with descriptions, ignoring the context it is asked
 * for. The key names are literals, while the descriptions are fetched from L::Keybinding on every
 * call. The rows only describe keys and bind none, so a changed shortcut needs its row changed by
 * hand.
 */
#include "kit/StandardScheme.h"

#include "base/L.h"

// The desktop's own keys; the Command key of other systems is Ctrl here.
QList<KeybindingScheme::HelpRow> StandardScheme::helpText(KeybindingContext) const
{
    using namespace L::Keybinding;
    // Two keys may share a description: Ctrl+E and Return both show edit().
    return {
        {QStringLiteral("↑ / ↓"), moveUpDown()},
        {QStringLiteral("Ctrl+↑ / Ctrl+↓"), topBottom()},
        {QStringLiteral("← / →"), previousNextSection()},
        {QStringLiteral("Tab"), nextSection()},
        {QStringLiteral("Ctrl+C"), copy()},
        {QStringLiteral("Ctrl+V"), paste()},
        {QStringLiteral("Ctrl+X"), cut()},
        {QStringLiteral("Ctrl+Z"), undo()},
        {QStringLiteral("Ctrl+Shift+Z"), redo()},
        {QStringLiteral("Ctrl+A"), selectAll()},
        {QStringLiteral("Ctrl+F"), search()},
        {QStringLiteral("Ctrl+N"), newItem()},
        {QStringLiteral("Ctrl+E"), edit()},
        {QStringLiteral("Ctrl+R"), refresh()},
        {QStringLiteral("Ctrl+W"), close()},
        {QStringLiteral("Return"), edit()},
        {QStringLiteral("Delete"), deleteItem()},
        {QStringLiteral("Space"), complete()},
        {QStringLiteral("Esc"), clearSelection()},
        {QStringLiteral("?"), showHelp()},
    };
}
