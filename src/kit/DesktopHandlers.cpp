/*
 * Hands files and mail over to the desktop's default programs through GIO. Both launching methods
 * turn a GError into text for the caller's optional error pointer, and release what GIO gave them
 * before returning.
 */
#include "kit/DesktopHandlers.h"

#include <QFileInfo>
#include <QUrl>

#include <gio/gio.h>

namespace {
// Consumes the error: the message is copied out before the GError is freed, so the caller must not
// use it again. A null error gives the fallback.
QString takeError(GError *error, const QString &fallback)
{
    if (!error)
        return fallback;
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}
} // namespace

bool DesktopHandlers::openPath(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 does not exist").arg(path);
        return false;
    }
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    GError *failure = nullptr;
    if (g_app_info_launch_default_for_uri(uri.constData(), nullptr, &failure))
        return true;
    // Called even when the caller passed no error pointer, as this also frees the GError.
    const QString reason = takeError(failure, QStringLiteral("no program opens it"));
    if (error)
        *error = reason;
    return false;
}

QString DesktopHandlers::mailProgramId()
{
    GAppInfo *info = g_app_info_get_default_for_uri_scheme("mailto");
    if (!info)
        return QString();
    const char *id = g_app_info_get_id(info);
    const QString text = id ? QString::fromUtf8(id) : QString();
    g_object_unref(info);
    return text;
}

bool DesktopHandlers::openMailProgram(QString *error)
{
    GAppInfo *info = g_app_info_get_default_for_uri_scheme("mailto");
    if (!info) {
        // An empty reason tells the caller that no mail program is set, as opposed to one that
        // failed to start.
        if (error)
            error->clear();
        return false;
    }
    GError *failure = nullptr;
    // Started without a URI: the program opens on its mailboxes, not on a
    // new message.
    const bool started = g_app_info_launch(info, nullptr, nullptr, &failure);
    g_object_unref(info);
    if (!started && error)
        *error = takeError(failure, QStringLiteral("it could not be started"));
    else if (failure)
        g_error_free(failure);
    return started;
}
