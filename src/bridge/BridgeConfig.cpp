/*
 * Builds the bridge's settings from one JSON file, read anew on each load(). The object stays
 * empty when the file cannot be opened or parsed, and the helpers then supply default paths and
 * addresses, so load() has no failure to report. The state kept between calls is the time stamp in
 * logUnreadable, guarded by a mutex.
 */
#include "bridge/BridgeConfig.h"

#include "platform/RegularFile.h"

#include "bridge/BridgeLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A missing, empty or non-string value takes the fallback. Relative paths start at the home
// folder, not the working directory: with home /home/u, "cal/../work" becomes /home/u/work.
QString expandedPath(const QJsonObject &object, const QString &key, const QString &fallback)
{
    QString path = object.value(key).toString();
    if (path.isEmpty())
        return QDir::home().filePath(fallback);
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QDir::home().absoluteFilePath(path));
}

// A service address without its trailing slashes; the default when unset.
QString baseUrl(const QJsonObject &object, const QString &key, const QString &fallback)
{
    // A value of nothing but slashes is chopped down to an empty string and so counts as unset.
    QString url = object.value(key).toString().trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url.isEmpty() ? fallback : url;
}

// Logs an unreadable settings file once per version of it, not per request.
void logUnreadable(const QString &why)
{
    static QMutex mutex;
    static QDateTime lastLogged;
    const QDateTime modified = QFileInfo(BridgeConfig::filePath()).lastModified();
    {
        // Comparing and updating under one lock lets a single thread log a given version; the log
        // itself is written after the lock is released.
        QMutexLocker lock(&mutex);
        if (modified == lastLogged)
            return;
        lastLogged = modified;
    }
    BridgeLog::write(QStringLiteral("Ignoring unreadable %1: %2").arg(BridgeConfig::filePath(), why));
}
}

QString BridgeConfig::filePath()
{
    return QDir::home().filePath(QStringLiteral(".config/halvorn/bridge.json"));
}

BridgeConfig BridgeConfig::load()
{
    QJsonObject object;
    QFile file(filePath());
    // A file that cannot be opened, such as a missing one, brings no log line and leaves the
    // defaults.
    if (RegularFile::open(file)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (document.isObject())
            object = document.object();
        else
            logUnreadable(error.errorString());
    }
    BridgeConfig config;
    config.calendarsRoot = expandedPath(object, QStringLiteral("calendars_root"), QStringLiteral(".local/share/halvorn/calendars"));
    config.remindersRoot = expandedPath(object, QStringLiteral("reminders_root"), QStringLiteral(".local/share/halvorn/reminders"));
    config.contactsRoot = expandedPath(object, QStringLiteral("contacts_root"), QStringLiteral(".local/share/halvorn/contacts"));
    config.mailIndexPath = expandedPath(object, QStringLiteral("mail_index_path"),
                                        QStringLiteral("Library/Mail/V10/MailData/Envelope Index"));
    config.teamsAuthBaseUrl = baseUrl(object, QStringLiteral("teams_auth_base_url"),
                                      QStringLiteral("https://login.microsoftonline.com/common/oauth2/v2.0"));
    config.teamsGraphBaseUrl = baseUrl(object, QStringLiteral("teams_graph_base_url"),
                                       QStringLiteral("https://graph.microsoft.com/v1.0"));
    config.defaultCalendar = object.value(QStringLiteral("default_calendar")).toString();
    config.defaultReminderList = object.value(QStringLiteral("default_reminder_list")).toString();
    // Addresses are stored trimmed and in lower case, so code comparing with them has to lowercase
    // its side too. Entries that are not strings are skipped.
    for (const QJsonValue &email : object.value(QStringLiteral("user_emails")).toArray())
        if (email.isString())
            config.userEmails.append(email.toString().trimmed().toLower());
    return config;
}
