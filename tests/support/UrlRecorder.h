#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the place of the desktop's URL handlers for a test and records every
// URL handed to QDesktopServices::openUrl.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    UrlRecorder()
    {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "handle");
    }
    ~UrlRecorder() override
    {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    static QStringList schemes()
    {
        return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("file"),
                QStringLiteral("note"), QStringLiteral("ical"), QStringLiteral("javascript")};
    }

    QList<QUrl> opened;

public Q_SLOTS:
    void handle(const QUrl &url) { opened.append(url); }
};
