/*
 * Reduces the query, once at construction, and the names, at each match, to the same folded words
 * and compares them by prefix.
 */
#include "bridge/NameMatcher.h"

NameMatcher::NameMatcher(const QString &query)
    : m_words(words(query))
{
}

QStringList NameMatcher::words(const QString &text)
{
    // Decomposition splits é into e and a combining mark, which the loop below drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        folded += c.isLetterOrNumber() ? c : QChar(QLatin1Char(' '));
    }
    return folded.toCaseFolded().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool NameMatcher::matches(const QStringList &names) const
{
    // Without this an empty query would pass the loop below and match everything.
    if (m_words.isEmpty())
        return false;
    QStringList nameWords;
    for (const QString &name : names)
        nameWords += words(name);
    for (const QString &wanted : m_words) {
        bool found = false;
        for (const QString &word : nameWords)
            if (word.startsWith(wanted)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}
