/*
 * Lays out a small tree of Org files with a matching configuration and runs halvornd over it for
 * the settings tests. SetUp puts the files in place before it starts the daemon, and the daemon is
 * handed the same text that settingsTabsConfig() returns. A test can then read the file on disk
 * with config() and compare it with configWith(), which derives the expected text from that
 * constant.
 */
#pragma once

#include "SettingsDaemonTest.h"

#include <QByteArray>
#include <QTest>

// The configuration the tabs of areas, contexts and people start from: two
// areas, two contexts and one person, written the way halvornd's own rewrite
// writes it, so that a change is seen as a change of its own lines only.
inline const QByteArray &settingsTabsConfig()
{
    // A raw string, so indentation, quotes and line ends count exactly as typed. The entries refer
    // to one another: the delegate's area_id "work" is the id of the first area, so renaming one
    // means renaming the other.
    static const QByteArray yaml = R"(# halvornd configuration. Written by halvornd; comments are not kept.
version: 1
identity:
    name: "Ann Example"
    email: ""
    timezone: "Etc/UTC"
    language: "en"
paths:
    gtd_root: "~/Documents/GTD"
    notes_root: "~/Documents/Notes"
editor:
    terminal: "Ghostty"
    command: "nvim"
    window_title: ""
integrations:
    calendar:
        enabled: true
        enabled_calendars:
            - "Family"
            - "Work"
    reminders:
        enabled: true
        sync_interval: 60
        enabled_lists:
    mail:
        enabled: true
contexts:
    -   tag: "@computer"
        name: "Computer"
        icon: "c"
    -   tag: "@phone"
        name: "Phone"
        icon: "p"
areas:
    -   id: "work"
        name: "Work"
        dir: "Areas/Work"
        icon: "💼"
        color: "#3366FF"
        sort_order: 10
        focus: false
        description: "Day job"
        calendars:
            - "Work"
        responsibilities: []
        standards: []
        review_questions: []
    -   id: "home"
        name: "Home"
        dir: "Areas/Home"
        icon: "🏠"
        color: "#888888"
        sort_order: 20
        focus: false
        description: ""
        calendars: []
        responsibilities: []
        standards: []
        review_questions: []
delegates:
    -   id: "sam"
        name: "Sam"
        email: ""
        phone: ""
        organization: ""
        job_title: ""
        contact_id: ""
        email_addresses: []
        phone_numbers: []
        addresses: []
        social_profiles: []
        birthday: ""
        area_id: "work"
        project_ids: []
        email_folder_ids: []
        imap_folder_ids: []
        notes: ""
inbox_sources: []
profiles: []
active_profile: ""
workspaces: []
active_workspaces:
    - "default"
review:
    stale_days: 14
org:
    todo_keywords: ["TODO", "NEXT", "WAITING", "SOMEDAY", "PROJECT", "CALL", "EMAIL"]
    done_keywords: ["DONE", "CANCELLED"]
    property_indent: "auto"
    respect_editor_locks: false
    assign_ids_on_scan: false
    inbox_plain_headings: true
)";
    return yaml;
}

inline const QByteArray &settingsTabsInbox()
{
    // The AREA property holds the id "work" from the configuration, not the area's name "Work".
    static const QByteArray org = "* TODO Call the bank\n"
                                  "  :PROPERTIES:\n"
                                  "  :ID: task-bank\n"
                                  "  :AREA: work\n"
                                  "  :END:\n";
    return org;
}

// The real halvornd over a small tree: Inbox.org, one file in each area's
// folder, and the configuration above.
class SettingsTabsEndToEnd : public SettingsDaemonTest
{
protected:
    void SetUp() override
    {
        // The base setup runs before the files are written, and the daemon starts last, so that it
        // finds the whole tree at its first look.
        SettingsDaemonTest::SetUp();
        home.writeFile("Documents/GTD/Inbox.org", settingsTabsInbox());
        home.writeFile("Documents/GTD/Areas/Work/Plans.org", workPlans);
        home.writeFile("Documents/GTD/Areas/Home/Garden.org", "* TODO Mow the lawn\n");
        startHalvornd(settingsTabsConfig());
    }

    // Reads the file anew at each call, so wait for a save to finish before comparing.
    QByteArray config() { return home.readFile(".config/halvorn/config.yaml"); }

    // The fixture's configuration with `from` replaced by `to` once.
    static QByteArray configWith(const QByteArray &from, const QByteArray &to)
    {
        // A copy, so the shared constant stays as it is for later callers.
        QByteArray yaml = settingsTabsConfig();
        const qsizetype at = yaml.indexOf(from);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. When the text is missing the test fails and gets the configuration unchanged.
        // Only the first match is replaced: email: "" changes the identity's entry, not Sam's.
        EXPECT_GE(at, 0) << from.toStdString();
        if (at >= 0)
            yaml.replace(at, from.size(), to);
        return yaml;
    }

    static inline const QByteArray workPlans = "#+TITLE: Plans\n* PROJECT Launch site\n** NEXT Draft copy\n";
};
