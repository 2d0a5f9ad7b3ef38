#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the Areas tab shows of one area. fromJson fills the name, the
// description and the three lists; the counts, the folder and the linked
// calendars, delegates and mail folders come from other requests.
struct AreaDetail
{
    QString name;
    QString description;
    QStringList responsibilities;
    QStringList standards;
    QStringList reviewQuestions;
    qint64 projectCount = 0;
    qint64 activeProjectCount = 0;
    qint64 taskCount = 0;
    qint64 nextActionCount = 0;
    QString directory;
    QStringList calendars;
    QStringList delegates;
    QStringList imapFolders;

    static AreaDetail fromJson(const QJsonObject &object);
};
