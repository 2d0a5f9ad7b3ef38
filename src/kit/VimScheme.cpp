/*
 * Supplies the vim scheme's help table, pairing key texts with descriptions from L::Keybinding.
 */
#include "kit/VimScheme.h"

#include "base/L.h"

// The context is left unnamed because the rows do not depend on it.
QList<KeybindingScheme::HelpRow> VimScheme::helpText(KeybindingContext) const
{
    using namespace L::Keybinding;
    // The table only describes keys and binds none, so a key changed here must also be changed
    // where it is handled. Rows are listed in this order.
    return {
        {QStringLiteral("j / k"), moveDownUp()},
        {QStringLiteral("gg / G"), topBottom()},
        {QStringLiteral("{ / }"), previousNextSection()},
        {QStringLiteral("dd"), deleteItem()},
        {QStringLiteral("yy"), yankItem()},
        {QStringLiteral("5dd"), deleteFiveItems()},
        {QStringLiteral("x"), markComplete()},
        {QStringLiteral("t"), toggleState()},
        {QStringLiteral("e / i"), editItem()},
        {QStringLiteral("o / O"), newItemBelowAbove()},
        {QStringLiteral("p / P"), pasteBelowAbove()},
        {QStringLiteral("r"), refile()},
        {QStringLiteral("F"), toggleFocus()},
        {QStringLiteral("A"), archive()},
        {QStringLiteral("s"), setSchedule()},
        {QStringLiteral("D"), setDeadline()},
        {QStringLiteral("/"), search()},
        {QStringLiteral("?"), showThisHelp()},
        {QStringLiteral("R"), refresh()},
        {QStringLiteral("q"), closeQuit()},
    };
}
