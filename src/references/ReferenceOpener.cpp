/*
 * Turns a stored reference into a URL for the desktop, or into a refusal text, and then opens it.
 * target() picks the parsing by reference type and passes the result through allowedHere(); open()
 * hands on what target() let through. The caller has to show the refusal, since open() merely logs
 * it.
 */
#include "references/ReferenceOpener.h"

#include "base/L.h"
#include "base/Logger.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {
QString withHomeExpanded(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) drops the tilde and keeps the slash, so "~/a.txt" becomes the home path plus
    // "/a.txt". "~bob/a.txt" matches neither test and is left as written.
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QUrl fileTarget(const QString &text)
{
    if (text.startsWith(QLatin1String("file://"))) {
        // The URL form is percent-decoded, so "%20" becomes a space; a bare path is taken
        // literally below and keeps a "%" in its name.
        const QUrl url(text, QUrl::TolerantMode);
        const QString path = url.toLocalFile();
        return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    }
    return QUrl::fromLocalFile(withHomeExpanded(text));
}

bool madeElsewhere(const QString &text)
{
    return text.startsWith(QLatin1String("message:"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("ical:"), Qt::CaseInsensitive);
}

// The desktop is given web and mail links and files that cannot run.
bool allowedHere(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return true;
    if (scheme != QLatin1String("file"))
        return false;
    const QFileInfo info(url.toLocalFile());
    // A directory passes even with its execute bit set, because isFile() is false for it.
    return !(info.isFile() && info.isExecutable());
}
} // namespace

ReferenceOpenTarget ReferenceOpener::target(const GTDReferenceModel &reference)
{
    ReferenceOpenTarget result;
    // Both fields stay empty here: nothing opens and there is no refusal to show.
    if (!reference.uri || reference.uri->isEmpty())
        return result;
    const QString text = *reference.uri;
    QUrl url;
    switch (reference.type) {
    case GTDReferenceType::file:
        url = fileTarget(text);
        break;
    case GTDReferenceType::note:
        if (!text.startsWith(QLatin1String("file://")))
            return result; // a note without a file has nothing to open
        url = fileTarget(text);
        break;
    case GTDReferenceType::url:
    case GTDReferenceType::email:
    case GTDReferenceType::event:
        if (madeElsewhere(text)) {
            result.refusal = L::References::cannotOpenHere();
            return result;
        }
        url = QUrl(text, QUrl::StrictMode);
        break;
    }
    // Text without a scheme, such as "example.org", can parse as a relative URL; its empty scheme
    // makes allowedHere() turn it down.
    if (!url.isValid() || url.isEmpty() || !allowedHere(url)) {
        result.refusal = L::References::notOpened(text);
        return result;
    }
    result.url = url;
    return result;
}

bool ReferenceOpener::open(const ReferenceOpenTarget &target)
{
    if (!target.opens()) {
        if (!target.refusal.isEmpty())
            Logger::log(QStringLiteral("[OpenReference] Not opened: ") + target.refusal);
        return false;
    }
    Logger::log(QStringLiteral("[OpenReference] Opening ") + target.url.toString());
    return QDesktopServices::openUrl(target.url);
}
