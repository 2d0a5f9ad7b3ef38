/*
 * Copies a drop's formats, bytes and URLs into plain members, from which the text and the Mozilla
 * URL are decoded on request.
 */
#include "references/DropPayload.h"

#include <QMimeData>
#include <QStringDecoder>

DropPayload DropPayload::fromMimeData(const QMimeData *mime)
{
    DropPayload payload;
    if (!mime)
        return payload;
    payload.formats = mime->formats();
    for (const QString &format : payload.formats)
        payload.data.insert(format, mime->data(format));
    if (mime->hasUrls())
        payload.urls = mime->urls();
    return payload;
}

QString DropPayload::plainText() const
{
    // The source's order decides; bytes that are not valid UTF-8 are passed over for the next text
    // format.
    for (const QString &format : formats) {
        if (format == QLatin1String("text/plain") || format.startsWith(QLatin1String("text/plain;"))
            || format == QLatin1String("UTF8_STRING")) {
            QStringDecoder decode(QStringDecoder::Utf8);
            const QString text = decode(data.value(format));
            if (!decode.hasError())
                return text;
        }
    }
    return {};
}

QUrl DropPayload::mozUrl() const
{
    const QByteArray bytes = data.value(QStringLiteral("text/x-moz-url"));
    if (bytes.isEmpty())
        return {};
    QString text;
    // A zero second byte marks little-endian UTF-16 starting with an ASCII character: "h" is 68 00
    // there, while UTF-8 "ht" is 68 74.
    if (bytes.size() % 2 == 0 && bytes.size() >= 2 && bytes.at(1) == '\0')
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    else
        text = QString::fromUtf8(bytes);
    const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return QUrl(first, QUrl::StrictMode);
}
