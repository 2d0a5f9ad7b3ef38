#pragma once

#include "settings/ContextItem.h"
#include "settings/DelegateItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The settings window's copy of halvornd's configuration. A record made
// without a reply holds the same defaults fromJson uses for missing members.
struct ConfigData
{
    QString name;
    QString email;
    QString timezone = QStringLiteral("Europe/Copenhagen");
    QString language = QStringLiteral("en");
    QString gtdRoot = QStringLiteral("~/Documents/GTD");
    QString notesRoot = QStringLiteral("~/Documents/Notes");
    bool calendarEnabled = true;
    bool remindersEnabled = true;
    bool mailEnabled = true;
    QStringList enabledCalendars;      // titles
    QStringList enabledReminderLists;  // names
    QList<ContextItem> contexts;
    QList<DelegateItem> delegates;
    QString editorTerminal = QStringLiteral("Ghostty");
    QString editorCommand = QStringLiteral("nvim");
    QString editorWindowTitle;

    // From the "data" object of config/get: the groups "identity", "paths",
    // "integrations" (calendar, reminders, mail) and "editor", each read only
    // when it is an object; "contexts" and "people" when they are lists of
    // objects. A member that is missing or of another type keeps its default.
    static ConfigData fromJson(const QJsonObject &data);
};
