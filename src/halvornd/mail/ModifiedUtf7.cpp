#include "halvornd/mail/ModifiedUtf7.h"

namespace {
bool isDirect(char16_t c)
{
    return c >= 0x20 && c <= 0x7e;
}
}

QByteArray ModifiedUtf7::encode(const QString &name)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < name.size()) {
        const char16_t c = name.at(i).unicode();
        if (c == u'&') {
            out += "&-";
            ++i;
        } else if (isDirect(c)) {
            out += char(c);
            ++i;
        } else {
            QByteArray utf16;
            while (i < name.size() && !isDirect(name.at(i).unicode())) {
                const char16_t u = name.at(i).unicode();
                utf16 += char(u >> 8);
                utf16 += char(u & 0xff);
                ++i;
            }
            QByteArray b64 = utf16.toBase64(QByteArray::OmitTrailingEquals);
            b64.replace('/', ',');
            out += '&' + b64 + '-';
        }
    }
    return out;
}

QString ModifiedUtf7::decode(const QByteArray &wire)
{
    QString out;
    qsizetype i = 0;
    while (i < wire.size()) {
        const char c = wire.at(i);
        if (c != '&') {
            out += QLatin1Char(c);
            ++i;
            continue;
        }
        const qsizetype end = wire.indexOf('-', i + 1);
        if (end < 0) {
            out += QString::fromLatin1(wire.mid(i));
            break;
        }
        if (end == i + 1) {
            out += QLatin1Char('&');
        } else {
            QByteArray b64 = wire.mid(i + 1, end - i - 1);
            b64.replace(',', '/');
            const auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || decoded.decoded.size() % 2 != 0) {
                out += QString::fromLatin1(wire.mid(i, end - i + 1));
            } else {
                const QByteArray &bytes = decoded.decoded;
                for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
                    out += QChar(char16_t((uchar(bytes.at(k)) << 8) | uchar(bytes.at(k + 1))));
            }
        }
        i = end + 1;
    }
    return out;
}
