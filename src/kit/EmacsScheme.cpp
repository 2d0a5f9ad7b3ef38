/*
 * Returns a fixed table of Emacs key notations, each with a label fetched from L::Keybinding at
 * the time of the call.
 */
#include "kit/EmacsScheme.h"

#include "base/L.h"

// The context goes unnamed because it changes nothing: the same rows come back in the same order
// whatever is passed. The function only pairs text with text, so editing a row here binds no key.
QList<KeybindingScheme::HelpRow> EmacsScheme::helpText(KeybindingContext) const
{
    using namespace L::Keybinding;
    return {
        {QStringLiteral("C-n / C-p"), moveDownUp()},
        {QStringLiteral("C-a / C-e"), topBottom()},
        {QStringLiteral("M-< / M->"), topBottom()},
        {QStringLiteral("C-v / M-v"), pageDownUp()},
        {QStringLiteral("C-c C-c"), completeTask()},
        {QStringLiteral("C-c C-t"), toggleState()},
        {QStringLiteral("C-c C-s"), setSchedule()},
        {QStringLiteral("C-c C-d"), setDeadline()},
        {QStringLiteral("C-c C-w"), refile()},
        {QStringLiteral("C-c C-a"), archive()},
        {QStringLiteral("C-w"), cut()},
        {QStringLiteral("M-w"), copy()},
        {QStringLiteral("C-y"), paste()},
        {QStringLiteral("C-k"), delete_()},
        {QStringLiteral("C-s"), search()},
        {QStringLiteral("C-x C-s"), refreshSave()},
        {QStringLiteral("C-x C-c"), close()},
        {QStringLiteral("C-h"), showHelp()},
        {QStringLiteral("C-g"), cancel()},
        {QStringLiteral("RET"), edit()},
    };
}
