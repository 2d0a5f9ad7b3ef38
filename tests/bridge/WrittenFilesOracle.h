#pragma once

#include "support/DaemonUnderTest.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TempHome;

// What the written-files oracle tests share: the bridge daemon of one home
// run under a machine zone, its requests, and the independent readers
// (python3-icalendar with python3-recurring-ical-events and python3-vobject,
// see oracle/todos.py; todoman) run over what it wrote, in the same zone.
class WrittenFilesOracle
{
public:
    static const QString kOracle;     // the readers' scripts
    static const QString kPython;
    static const QString kInbox;      // the "inbox" reminder list, under a home
    static const QStringList kZones;  // the machine zones each case runs in

    // Why the reference readers cannot run here, or nothing when they can;
    // asked once per run.
    static QString missingReaders();

    // The bridge daemon in a home, run under a machine zone: one process
    // serves the requests of a case, as it serves the app's.
    static std::unique_ptr<DaemonUnderTest> zonedBridge(TempHome &home, const QString &zone);
    static QJsonObject query(DaemonUnderTest &bridge, const QJsonObject &request);
    // The data of a request that must succeed.
    static QJsonObject data(DaemonUnderTest &bridge, const QString &module, const QString &cmd, const QJsonObject &params);
    // The open reminders of the bridge's list: "id due" each, sorted.
    static QStringList openReminders(DaemonUnderTest &bridge);

    // What todoman lists of the reminder lists under `root` (see
    // oracle/todoman-done.py, which fails when todoman cannot read a file),
    // one compact JSON array a line; nothing when todoman is not installed.
    static std::optional<QStringList> todomanRows(const QString &zone, const QString &root);
    // The reference readers' rows of a folder (see oracle/todos.py), as
    // compact JSON, by their kind ("todo", "occurrence", "refused"): one
    // run of the readers for each state of the folder.
    static QMap<QString, QStringList> peerRows(const QString &zone, const QString &folder);
    static QString row(const QJsonArray &values);

    static QByteArray calendarFile(const QByteArray &components);
    static QByteArray todo(const QByteArray &uid, const QByteArray &lines);
    // "midnight yyyy-MM-dd KIND": the first moment of that day in the
    // zone, as the reference reader writes it; any other text as it is.
    static QString expanded(const QString &text, const QString &zone);
};
