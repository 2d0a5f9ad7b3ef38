#include "kit/OrgInlineText.h"

#include <QRegularExpression>

namespace {

struct OrgLink {
    qsizetype start = 0;
    qsizetype end = 0; // one past the closing "]]"
    QString target;
    QString description; // empty when the link has none
};

// The link starting at `from` or later, if any: "[[" target "]]" or
// "[[" target "][" description "]]". A target holds no "]" (org escapes it);
// an unclosed link is not one.
bool nextLink(const QString &text, qsizetype from, OrgLink &link)
{
    for (qsizetype open = text.indexOf(QLatin1String("[["), from); open >= 0;
         open = text.indexOf(QLatin1String("[["), open + 1)) {
        const qsizetype targetEnd = text.indexOf(u']', open + 2);
        if (targetEnd < 0)
            return false;
        const QString target = text.mid(open + 2, targetEnd - open - 2);
        if (target.isEmpty() || target.contains(QLatin1String("[")))
            continue;
        if (text.mid(targetEnd, 2) == QLatin1String("]]")) {
            link = OrgLink{open, targetEnd + 2, target, QString()};
            return true;
        }
        if (text.mid(targetEnd, 2) == QLatin1String("][")) {
            const qsizetype close = text.indexOf(QLatin1String("]]"), targetEnd + 2);
            if (close < 0)
                return false;
            link = OrgLink{open, close + 2, target, text.mid(targetEnd + 2, close - targetEnd - 2)};
            return true;
        }
    }
    return false;
}

// Emphasis as org reads it: the opening marker at the start or after a space
// or one of -('"{, the text between starts and ends with a non-space, and the
// closing marker is followed by a space, punctuation or the end.
const QRegularExpression &emphasis()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?<=^|[\s\-('"{])([*/=~])(\S|\S.*?\S)\1(?=[\s\-.,:!?;'")}\[]|$))"));
    return re;
}

QString withoutEmphasis(const QString &text)
{
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatch m = emphasis().match(text, from);
    while (m.hasMatch()) {
        out += text.mid(from, m.capturedStart() - from);
        const QChar marker = m.captured(1).at(0);
        const QString inner = m.captured(2);
        // Code and verbatim show their text as written; bold and italic may
        // hold further emphasis.
        out += (marker == u'=' || marker == u'~') ? inner : withoutEmphasis(inner);
        from = m.capturedEnd();
        m = emphasis().match(text, from);
    }
    out += text.mid(from);
    return out;
}

} // namespace

QString OrgInlineText::shown(const QString &text)
{
    if (!text.contains(u'[') && !text.contains(u'*') && !text.contains(u'/') && !text.contains(u'=')
        && !text.contains(u'~'))
        return text;
    QString out;
    qsizetype from = 0;
    OrgLink link;
    while (nextLink(text, from, link)) {
        out += withoutEmphasis(text.mid(from, link.start - from));
        out += link.description.isEmpty() ? link.target : withoutEmphasis(link.description);
        from = link.end;
    }
    out += withoutEmphasis(text.mid(from));
    return out;
}

QStringList OrgInlineText::linkTargets(const QString &text)
{
    QStringList targets;
    qsizetype from = 0;
    OrgLink link;
    while (nextLink(text, from, link)) {
        targets.append(link.target);
        from = link.end;
    }
    return targets;
}

QUrl OrgInlineText::followableUrl(const QString &target)
{
    const QString t = target.trimmed();
    static const QRegularExpression web(QStringLiteral("^(https?|ftp|mailto):"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (web.match(t).hasMatch()) {
        const QUrl url(t, QUrl::StrictMode);
        const bool mail = url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
        const bool complete = mail ? !url.path().isEmpty() : !url.host().isEmpty();
        return url.isValid() && complete ? url : QUrl();
    }
    if (t.startsWith(QLatin1String("file:"))) {
        QString path = t.mid(5);
        const qsizetype search = path.indexOf(QLatin1String("::"));
        if (search >= 0)
            path.truncate(search);
        if (path.startsWith(u'/') && !path.startsWith(QLatin1String("//")))
            return QUrl::fromLocalFile(path);
    }
    return QUrl();
}

QString OrgInlineText::titleToolTip(const QString &text)
{
    const QString links = linksToolTip(text);
    return links.isEmpty() ? shown(text) : shown(text) + u'\n' + links;
}

QString OrgInlineText::linksToolTip(const QString &text)
{
    QStringList lines;
    qsizetype from = 0;
    OrgLink link;
    while (nextLink(text, from, link)) {
        lines.append(link.description.isEmpty() ? link.target
                                                : withoutEmphasis(link.description) + QStringLiteral(": ") + link.target);
        from = link.end;
    }
    return lines.join(u'\n');
}
