#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

// What one drop carried, copied out of the drag's QMimeData so that it can be
// read away from the widget (and built by hand in tests): the MIME formats in
// the order the source offered them, the bytes of each, and the URL list of
// text/uri-list.
struct DropPayload {
    QStringList formats;
    QMap<QString, QByteArray> data;
    QList<QUrl> urls;

    static DropPayload fromMimeData(const QMimeData *mime);

    bool has(const QString &format) const { return formats.contains(format); }
    QByteArray bytes(const QString &format) const { return data.value(format); }
    // The text of text/plain (UTF-8, any charset parameter), or empty.
    QString plainText() const;
    // The URL of text/x-moz-url (UTF-16: the URL, a line feed, a title).
    QUrl mozUrl() const;
};
