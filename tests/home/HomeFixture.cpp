/*
 * Builds the temporary home that the home page tests run against. The static helpers turn day
 * offsets and local times into org and iCalendar text, and start() writes that text as org files,
 * an optional configuration and calendar files before it launches the daemons. Dates are worked
 * out from the current day, so what is due today or overdue stays so whenever the tests run. A
 * failed step leaves its reason in m_error, which callers read through error().
 */
#include "HomeFixture.h"

#include "data/GTDCache.h"

#include <QLocale>

HomeFixture::HomeFixture() = default;

QString HomeFixture::orgDate(int dayOffset)
{
    // A negative offset gives a past day: -1 on 2024-03-01 gives "2024-02-29 Thu".
    const QDate day = QDate::currentDate().addDays(dayOffset);
    // The C locale keeps the weekday in English whatever the machine's language.
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QLocale::c().toString(day, QStringLiteral("ddd"));
}

QByteArray HomeFixture::icsEvent(const QString &uid, const QString &title, const QDateTime &start, const QDateTime &end)
{
    // The quoted T and Z are literal letters; Z marks the time as UTC, hence the toUTC() calls
    // below.
    const QString format = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid.toUtf8()
        + "\r\nSUMMARY:" + title.toUtf8() + "\r\nDTSTART:" + start.toUTC().toString(format).toLatin1()
        + "\r\nDTEND:" + end.toUTC().toString(format).toLatin1() + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Stops at the first step that fails and returns false; files already written stay in the home.
bool HomeFixture::start(const QString &root)
{
    const QByteArray inbox = "* Buy milk\n"
                             "* TODO Call the dentist\n";
    // The tax project has no NEXT task, which makes it stuck, and the passport task is a top-level
    // heading, so it belongs to no project.
    const QByteArray work = "* PROJECT Launch site [0/2]\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-launch\n"
                            "  :END:\n"
                            "** NEXT Write the landing copy\n"
                            "   DEADLINE: <" + orgDate(0).toLatin1() + ">\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-copy\n"
                            "   :FOCUS: t\n"
                            "   :END:\n"
                            "** TODO Pick a host\n"
                            "   DEADLINE: <" + orgDate(3).toLatin1() + ">\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-host\n"
                            "   :END:\n"
                            "* PROJECT Tax return\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-tax\n"
                            "  :END:\n"
                            "** TODO Gather receipts\n"
                            "   :PROPERTIES:\n"
                            "   :ID: task-receipts\n"
                            "   :END:\n"
                            "* NEXT Renew passport\n"
                            "  DEADLINE: <" + orgDate(-1).toLatin1() + ">\n"
                            "  :PROPERTIES:\n"
                            "  :ID: task-passport\n"
                            "  :END:\n";
    if (!m_home.writeFile(root + QStringLiteral("/Inbox.org"), inbox)
        || !m_home.writeFile(root + QStringLiteral("/Areas/Work/work.org"), work)
        || !m_home.writeFile(root + QStringLiteral("/Archive.org"), "")) {
        m_error = QStringLiteral("cannot write the GTD tree");
        return false;
    }
    // The root is compared as exact text and is put after "~/", so it must be relative to the
    // home.
    if (root != QLatin1String("Documents/GTD")
        && !m_home.writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                             "paths:\n    gtd_root: ~/" + root.toUtf8() + "\n")) {
        m_error = QStringLiteral("cannot write halvornd's configuration");
        return false;
    }
    // Today at 16:00 local (a meeting in two calendars), and three days on.
    const QDateTime meeting(QDate::currentDate(), QTime(16, 0));
    const QDateTime later(QDate::currentDate().addDays(3), QTime(10, 0));
    const QString calendars = QStringLiteral(".local/share/halvorn/calendars/");
    // The two copies of the meeting share title and times, 16:00 to 17:00, but not their UID, so
    // the UID alone cannot show that they are the same.
    if (!m_home.writeFile(calendars + QStringLiteral("work/review.ics"),
                          icsEvent("review-w", "Design review", meeting, meeting.addSecs(3600)))
        || !m_home.writeFile(calendars + QStringLiteral("team/review.ics"),
                             icsEvent("review-t", "Design review", meeting, meeting.addSecs(3600)))
        || !m_home.writeFile(calendars + QStringLiteral("work/dentist.ics"),
                             icsEvent("dentist", "Dentist", later, later.addSecs(1800)))) {
        m_error = QStringLiteral("cannot write the calendars");
        return false;
    }
    // The daemons start only once every file is in place, so their first read finds the whole
    // tree.
    if (!m_daemons.start(m_home)) {
        m_error = m_daemons.error();
        return false;
    }
    // The cache is shared across the process and could still hold an earlier test's data.
    GTDCache::shared().clear();
    return true;
}
