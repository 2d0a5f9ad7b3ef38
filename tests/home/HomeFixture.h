#pragma once

#include "support/RealDaemons.h"
#include "support/TempHome.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// A small GTD tree and calendar folder in a temporary home, served by the
// real halvornd and halvorn-bridge: two inbox entries, an active project
// with a NEXT action due today, a stuck project, an overdue loose task, and
// a meeting today held in two calendars plus one later this week.
class HomeFixture
{
public:
    HomeFixture();

    // The tree goes into this folder of the home; any other than the
    // default is configured as halvornd's GTD root.
    bool start(const QString &root = QStringLiteral("Documents/GTD"));
    QString error() const { return m_error; }
    TempHome &home() { return m_home; }
    RealDaemons &daemons() { return m_daemons; }

    static QString orgDate(int dayOffset);
    static QByteArray icsEvent(const QString &uid, const QString &title, const QDateTime &start, const QDateTime &end);

private:
    TempHome m_home;
    RealDaemons m_daemons;
    QString m_error;
};
