/*
 * Looks up interface texts and fills their placeholders. text() tries the active language, then
 * the English table, then gives back the key; format() passes what it finds to fill(). literal()
 * skips the English table, since its key is already the English text.
 */
#include "base/L.h"

#include "base/EnglishStrings.h"
#include "base/LanguageManager.h"

QString L::text(const QString &key)
{
    // Whatever the active table returns is used, even an empty text; English is asked just when it
    // returns none.
    if (const std::optional<QString> translated = LanguageManager::activeTable().value(key))
        return *translated;
    if (EnglishStrings::contains(key))
        return EnglishStrings::text(key);
    return key;
}

QString L::format(const QString &key, const QVariantList &arguments)
{
    return fill(text(key), arguments);
}

QString L::fill(const QString &format, const QVariantList &arguments)
{
    QString out;
    out.reserve(format.size() + 16);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A percent sign at the very end has nothing after it to name a kind and is copied as it
        // is.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar kind = format.at(i + 1);
        if (kind == QLatin1Char('%')) {
            out += QLatin1Char('%');
            // Steps over the second character of the pair, so that it is not copied too.
            ++i;
        } else if ((kind == QLatin1Char('d') || kind == QLatin1Char('@')) && !arguments.isEmpty()) {
            // Past the last argument the index stays on it: "%@ and %@" with the one argument "A"
            // gives "A and A". The check for an empty list above keeps the index from becoming -1.
            const QVariant &argument = arguments.at(std::min(next, arguments.size() - 1));
            ++next;
            out += kind == QLatin1Char('d') ? QString::number(argument.toLongLong())
                                            : argument.toString();
            ++i;
        } else {
            // An unknown pair, or a placeholder with no arguments at all, keeps its percent sign,
            // and the next turn copies the character after it.
            out += c;
        }
    }
    return out;
}

QString L::literal(const QString &englishText)
{
    return LanguageManager::activeTable().value(englishText).value_or(englishText);
}

QString L::tasksOfTotal(qint64 shown, qint64 total)
{
    return format(QStringLiteral("tasks.ofTotal"), {shown, total});
}
