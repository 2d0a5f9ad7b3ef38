/*
 * Takes the list names out of the raw text with a pattern and writes single item lines in the same
 * form. canBePlain ties the two directions together: it refuses a plain name that extract or a
 * YAML parser would read back differently, and itemLine then quotes it.
 */
#include "halvornd/config/EnabledListsBlock.h"

#include "halvornd/config/YamlScalar.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &blockPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(enabled_lists:\\r?\\n)((?:            - [^\\n]+\\n)*)"));
    return pattern;
}

QString unquoted(const QString &item)
{
    if (item.size() >= 2) {
        const QChar first = item.front();
        const QChar last = item.back();
        if ((first == u'"' && last == u'"') || (first == u'\'' && last == u'\'')) {
            // If the parse gives nothing, the quotes are kept as part of the name.
            if (auto value = YamlScalar::parseQuoted(item))
                return *value;
        }
    }
    return item;
}

} // namespace

EnabledListsBlock::Extract EnabledListsBlock::extract(const QByteArray &text)
{
    Extract result;
    const QString source = QString::fromUtf8(text);
    const QRegularExpressionMatch match = blockPattern().match(source);
    if (!match.hasMatch()) {
        result.remainder = text;
        return result;
    }
    if (match.capturedLength(2) == 0) {
        result.remainder = text;
        return result;
    }
    result.found = true;
    const QStringList lines = match.captured(2).split(u'\n', Qt::SkipEmptyParts);
    for (QString line : lines) {
        // The pattern's item text runs up to the LF, so in a CR LF file the CR is captured too and
        // would end up in the name.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString item = line.mid(14); // twelve blanks and "- "
        if (!item.isEmpty())
            result.names.append(unquoted(item));
    }
    // The match counts UTF-16 units while itemsAt counts bytes, so the prefix is converted before
    // it is measured: an "ä" ahead of the block is one unit but two bytes.
    const QString before = source.left(match.capturedEnd(1));
    result.itemsAt = before.toUtf8().size();
    result.items = match.captured(2).toUtf8();
    result.remainder = before.toUtf8() + source.mid(match.capturedEnd(2)).toUtf8();
    return result;
}

bool EnabledListsBlock::canBePlain(const QString &name)
{
    if (name.isEmpty() || name.trimmed() != name)
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029' || c == u'\u0085')
            return false;
    const QChar first = name.front();
    // A name such as `'x'` written plain would lose its quotes in unquoted() and come back as `x`.
    if ((first == u'"' || first == u'\'') && name.size() >= 2 && name.back() == first)
        return false;
    return YamlScalar::isPlainString(name);
}

QByteArray EnabledListsBlock::itemLine(const QString &name, int indent)
{
    const QString value = canBePlain(name) ? name : YamlScalar::doubleQuoted(name);
    return QByteArray(indent, ' ') + "- " + value.toUtf8() + '\n';
}
