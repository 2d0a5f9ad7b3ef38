#pragma once

#include <QString>
#include <QStringList>

// halvorn-bridge's settings from ~/.config/halvorn/bridge.json:
//   "calendars_root", "reminders_root", "contacts_root"  folders ("~/" allowed)
//   "default_calendar", "default_reminder_list"         a collection's folder name
//   "user_emails"                                       the user's own addresses
//   "mail_index_path"                                   Mail's "Envelope Index" database
//   "teams_auth_base_url", "teams_graph_base_url"       the Teams sign-in and Graph services
// Missing or unreadable settings take the defaults under ~/.local/share/halvorn.
struct BridgeConfig
{
    QString calendarsRoot;
    QString remindersRoot;
    QString contactsRoot;
    QString defaultCalendar;
    QString defaultReminderList;
    QStringList userEmails;
    QString mailIndexPath;
    QString teamsAuthBaseUrl;
    QString teamsGraphBaseUrl;

    static QString filePath();
    static BridgeConfig load();
};
