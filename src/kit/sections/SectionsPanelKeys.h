#pragma once

#include <QString>
#include <Qt>

#include <optional>

// The keys of the Inbox window, as the footer's hint names them: j/k and the
// arrows move, J/K and Left/Right jump between sections, Return opens, o and
// Space fold, g/G and Home/End jump to the ends, i and / focus quick add, c
// opens the capture window, q and Escape close the window. Each key gives the
// name of the notification it posts; "close" closes the window.
class SectionsPanelKeys
{
public:
    static std::optional<QString> notificationFor(int key, Qt::KeyboardModifiers modifiers);
    static QString closeWindow() { return QStringLiteral("close"); }
};
