#pragma once

#include <QString>

// A desktop notification through org.freedesktop.Notifications on the
// session bus. Sent without waiting for an answer; where no notification
// server runs (or no session bus), nothing happens.
class DesktopNotification
{
public:
    static void post(const QString &title, const QString &body);
};
