/*
 * Maps a key press to the name of a notification, or to closeWindow(), in three steps: keys whose
 * meaning ignores Shift, letters that change with it, and the remaining keys. An empty result
 * means the key has no meaning here.
 */
#include "kit/sections/SectionsPanelKeys.h"

#include "base/AppNotifications.h"

#include <Qt>

std::optional<QString> SectionsPanelKeys::notificationFor(int key, Qt::KeyboardModifiers modifiers)
{
    namespace N = AppNotifications;
    // Shortcuts with Ctrl or Alt belong to the menus.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    // Comes before Shift is looked at, so Shift+Down moves just as Down does.
    switch (key) {
    case Qt::Key_Down: return N::navigateDown;
    case Qt::Key_Up: return N::navigateUp;
    case Qt::Key_Right: return N::navigateNextSection;
    case Qt::Key_Left: return N::navigatePrevSection;
    case Qt::Key_Return:
    case Qt::Key_Enter: return N::activateSelection;
    case Qt::Key_Space: return N::toggleFold;
    case Qt::Key_Home: return N::jumpToTop;
    case Qt::Key_End: return N::jumpToBottom;
    case Qt::Key_Escape: return closeWindow();
    default: break;
    }
    // Letters by key and Shift, so the keyboard layout's text does not matter.
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_J: return shift ? N::navigateNextSection : N::navigateDown;
    case Qt::Key_K: return shift ? N::navigatePrevSection : N::navigateUp;
    case Qt::Key_G: return shift ? N::jumpToBottom : N::jumpToTop;
    default: break;
    }
    // From here on Shift cancels a key, so Shift+C opens nothing. Slash is let through because
    // some keyboard layouts need Shift to type it.
    if (shift && key != Qt::Key_Slash && key != Qt::Key_Question)
        return std::nullopt;
    switch (key) {
    case Qt::Key_O: return N::toggleFold;
    case Qt::Key_I:
    case Qt::Key_Slash: return N::focusQuickAdd;
    case Qt::Key_C: return N::openCapture;
    case Qt::Key_Q: return closeWindow();
    default: break;
    }
    return std::nullopt;
}
