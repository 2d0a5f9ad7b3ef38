#include "bridge/WrittenFilesOracle.h"

#include "support/TempHome.h"
#include "support/ZonedProcess.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTimeZone>
#include <gtest/gtest.h>

const QString WrittenFilesOracle::kOracle = QStringLiteral(TARSEL_BRIDGE_ORACLE_DIR);
const QString WrittenFilesOracle::kPython = QStringLiteral("/usr/bin/python3");
const QString WrittenFilesOracle::kInbox = QStringLiteral(".local/share/halvorn/reminders/inbox/");
const QStringList WrittenFilesOracle::kZones{QStringLiteral("Europe/Berlin"), QStringLiteral("America/New_York"), QStringLiteral("UTC")};

namespace {
QString missingReadersNow()
{
    QProcess process;
    process.start(WrittenFilesOracle::kPython, {"-c", "import icalendar, recurring_ical_events, vobject"});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return WrittenFilesOracle::kPython + " did not run";
    return process.exitCode() == 0 ? QString()
                                   : "python3-icalendar, python3-recurring-ical-events or python3-vobject is not installed";
}
}

QString WrittenFilesOracle::missingReaders()
{
    static const QString why = missingReadersNow();
    return why;
}

// The bridge daemon in a home, run under a machine zone: one process serves
// the requests of a case, as it serves the app's.
std::unique_ptr<DaemonUnderTest> WrittenFilesOracle::zonedBridge(TempHome &home, const QString &zone)
{
    return DaemonUnderTest::bridge(home, {QStringLiteral("daemon")}, {{"TZ", zone.toUtf8()}});
}

QJsonObject WrittenFilesOracle::query(DaemonUnderTest &bridge, const QJsonObject &request)
{
    return bridge.query(request, std::chrono::seconds(120));
}

// The data of a request that must succeed.
QJsonObject WrittenFilesOracle::data(DaemonUnderTest &bridge, const QString &module, const QString &cmd, const QJsonObject &params)
{
    const QJsonObject reply = query(bridge, {{"module", module}, {"cmd", cmd}, {"params", params}});
    EXPECT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().constData();
    return reply.value("data").toObject();
}

// The open reminders of the bridge's list: "id due" each, sorted.
QStringList WrittenFilesOracle::openReminders(DaemonUnderTest &bridge)
{
    QStringList out;
    for (const QJsonValue &value : data(bridge, "reminders", "list", {}).value("reminders").toArray())
        out << value.toObject().value("id").toString() + ' ' + value.toObject().value("due_date").toString();
    out.sort();
    return out;
}

// What todoman lists of the reminder lists under `root` (see
// oracle/todoman-done.py, which fails when todoman cannot read a file), one
// compact JSON array a line; nothing when todoman is not installed.
std::optional<QStringList> WrittenFilesOracle::todomanRows(const QString &zone, const QString &root)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/todoman")).isExecutable())
        return std::nullopt;
    QStringList rows;
    for (const QByteArray &text : ZonedProcess::runIn(zone, kPython, {kOracle + "/todoman-done.py", root, "list"}).split('\n'))
        if (!text.trimmed().isEmpty())
            rows << QString::fromUtf8(QJsonDocument(QJsonDocument::fromJson(text).array()).toJson(QJsonDocument::Compact));
    return rows;
}

// The reference readers' rows of a folder (see oracle/todos.py), as compact
// JSON, by their kind ("todo", "occurrence", "refused"): one run of the
// readers for each state of the folder.
QMap<QString, QStringList> WrittenFilesOracle::peerRows(const QString &zone, const QString &folder)
{
    QMap<QString, QStringList> rows;
    for (const QByteArray &text : ZonedProcess::runIn(zone, kPython, {kOracle + "/todos.py", folder}).split('\n')) {
        const QJsonArray row = QJsonDocument::fromJson(text).array();
        if (!row.isEmpty())
            rows[row.first().toString()] << QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
    }
    return rows;
}

QString WrittenFilesOracle::row(const QJsonArray &values)
{
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

QByteArray WrittenFilesOracle::calendarFile(const QByteArray &components)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tests//EN\r\n" + components + "END:VCALENDAR\r\n";
}

QByteArray WrittenFilesOracle::todo(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:Task " + uid + "\r\n" + lines
        + "END:VTODO\r\n";
}

// "midnight yyyy-MM-dd KIND": the first moment of that day in the zone, as
// the reference reader writes it; any other text as it is.
QString WrittenFilesOracle::expanded(const QString &text, const QString &zone)
{
    if (!text.startsWith(QLatin1String("midnight ")))
        return text;
    const QDate day = QDate::fromString(text.mid(9, 10), Qt::ISODate);
    const QDateTime start(day, QTime(0, 0), QTimeZone(zone.toLatin1()));
    return start.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")) + text.mid(19);
}
