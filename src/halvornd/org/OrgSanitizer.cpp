#include "halvornd/org/OrgSanitizer.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
}

bool isTagChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'%' || c.isMark();
}

// Lines of a text, split at CRLF, CR or LF.
QStringList splitLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

} // namespace

std::optional<QString> OrgSanitizer::title(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (isControl(c) || c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out += u' ';
        blank = false;
        out += c;
    }
    if (out.isEmpty())
        return std::nullopt;
    // What org would read as tags at the end of the heading.
    static const QRegularExpression tagsAtEnd(QStringLiteral(R"((^|\s):[\w@#%:]*[\w@#%][\w@#%:]*:$)"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    if (tagsAtEnd.match(out).hasMatch())
        out[out.size() - 1] = QChar(0xA789);
    // What org would read as a priority cookie (it needs no blank after it)
    // or the COMMENT keyword at the start of the title: an invisible zero-width space breaks the pattern,
    // so the heading shows the text that was typed. It goes inside the
    // cookie, and before the keyword: org still reads COMMENT followed by a
    // zero-width space as the keyword.
    static const QRegularExpression priorityAtStart(QStringLiteral(R"(^\[#.\])"));
    if (priorityAtStart.match(out).hasMatch())
        out.insert(1, QChar(0x200B));
    static const QRegularExpression commentAtStart(QStringLiteral(R"(^COMMENT( |$))"));
    if (commentAtStart.match(out).hasMatch())
        out.insert(0, QChar(0x200B));
    return out;
}

QString OrgSanitizer::propertyValue(const QString &key, const QString &value)
{
    const bool description = key.compare(QLatin1String("DESCRIPTION"), Qt::CaseInsensitive) == 0;
    const QString in = value.trimmed();
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in.at(i);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < in.size() && in.at(i + 1) == u'\n')
                ++i;
            out += description ? QStringLiteral("\\n") : QStringLiteral(" ");
            continue;
        }
        if (c == u'\t') {
            out += u' ';
            continue;
        }
        if (isControl(c))
            continue;
        out += c;
    }
    return out.trimmed();
}

QString OrgSanitizer::restoreDescription(const QString &stored)
{
    QString out = stored;
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return out;
}

bool OrgSanitizer::isValidPropertyKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key)
        if (c.isSpace() || c == u':' || isControl(c))
            return false;
    return key.compare(QLatin1String("END"), Qt::CaseInsensitive) != 0
           && key.compare(QLatin1String("PROPERTIES"), Qt::CaseInsensitive) != 0;
}

QString OrgSanitizer::tag(const QString &tag)
{
    QString out = tag.trimmed();
    for (QChar &c : out)
        if (!isTagChar(c))
            c = u'_';
    return out;
}

QStringList OrgSanitizer::tags(const QStringList &tags)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &t : tags) {
        const QString s = tag(t);
        if (s.isEmpty() || seen.contains(s))
            continue;
        seen.insert(s);
        out << s;
    }
    return out;
}

QByteArray OrgSanitizer::bodyText(const QString &text, const QByteArray &eol)
{
    static const QRegularExpression heading(QStringLiteral(R"(^\*+[ \t])"));
    static const QRegularExpression drawer(QStringLiteral(R"(^[ \t]*:[^\s:]+:[ \t]*$)"));
    // Block delimiters and keyword lines (`#+TODO:` would change the file's keywords).
    static const QRegularExpression block(QStringLiteral(R"(^[ \t]*#\+)"));
    // A planning line (read as the entry's dates when it follows the heading).
    static const QRegularExpression planning(QStringLiteral(R"(^[ \t]*(SCHEDULED|DEADLINE|CLOSED):)"));
    QByteArray out;
    const QStringList lines = splitLines(QString(text).remove(QChar(0)));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (heading.match(line).hasMatch() || (line.startsWith(u'*') && line.count(u'*') == line.size()))
            line.prepend(u' ');
        else if (drawer.match(line).hasMatch() || block.match(line).hasMatch() || planning.match(line).hasMatch())
            line.prepend(u',');
        if (i > 0)
            out += eol;
        out += line.toUtf8();
    }
    return out;
}

QString OrgSanitizer::slug(const QString &name)
{
    QString out;
    for (const QChar c : name.toLower()) {
        if (c == u' ')
            out += u'-';
        else if (c.isLetter() || c.isMark() || c.isDigit() || c == u'-')
            out += c;
    }
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    QByteArray utf8 = out.toUtf8();
    if (utf8.size() > 64) {
        // Cut at a character boundary.
        qsizetype cut = 64;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        out = QString::fromUtf8(utf8.left(cut));
    }
    if (out.isEmpty())
        return QStringLiteral("untitled");
    return out;
}
