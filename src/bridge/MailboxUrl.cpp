/*
 * Splits a mailbox url at its slashes first and decodes percent escapes only in the last segment.
 */
#include "bridge/MailboxUrl.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {
const QString kScheme = QStringLiteral("imap://");

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent escapes read as UTF-8; a malformed escape or bytes that are not
// UTF-8 leave the text as it was.
QString percentDecoded(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) != '%') {
            out.append(in.at(i));
            continue;
        }
        // An escape needs two characters after the percent sign: in "a%4" i is 1, i + 2 reaches
        // the size 3, and the whole text comes back undecoded.
        if (i + 2 >= in.size())
            return text;
        const int high = hexValue(in.at(i + 1));
        const int low = hexValue(in.at(i + 2));
        if (high < 0 || low < 0)
            return text;
        out.append(char(high * 16 + low));
        i += 2;
    }
    // Stateless makes a sequence cut short at the end an error instead of a wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(out);
    return decoder.hasError() ? text : decoded;
}
}

MailboxUrl MailboxUrl::parse(const QString &url)
{
    if (!url.startsWith(kScheme))
        return {QString(), url};
    const qsizetype slash = url.indexOf(QLatin1Char('/'), kScheme.size());
    if (slash < 0)
        return {QString(), url};
    const QString account = url.mid(kScheme.size(), slash - kScheme.size());
    // An escaped slash (%2F) is still escaped while the last slash is sought, so it stays part of
    // the name.
    return {account, percentDecoded(url.mid(url.lastIndexOf(QLatin1Char('/')) + 1))};
}
