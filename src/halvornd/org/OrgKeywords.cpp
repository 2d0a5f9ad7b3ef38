/*
 * Holds keywords in three parallel lists (word, done flag, sequence number) that add() fills
 * together, so one index serves all three. Configured words share sequence 0, while addFileLine()
 * opens a new sequence for each line that names a word; doneKeywordFor() and describe() use these
 * numbers to keep the sequences apart.
 */
#include "halvornd/org/OrgKeywords.h"

#include <algorithm>

OrgKeywords OrgKeywords::defaults()
{
    return OrgKeywords({QStringLiteral("TODO"), QStringLiteral("NEXT"), QStringLiteral("WAITING"),
                        QStringLiteral("SOMEDAY"), QStringLiteral("PROJECT"), QStringLiteral("CALL"),
                        QStringLiteral("EMAIL")},
                       {QStringLiteral("DONE"), QStringLiteral("CANCELLED")});
}

OrgKeywords::OrgKeywords(const QStringList &todo, const QStringList &done)
{
    for (const QString &w : todo)
        add(w.trimmed().toUtf8(), false, 0);
    for (const QString &w : done)
        add(w.trimmed().toUtf8(), true, 0);
    // File lines added later then number from 1, apart from the configured words.
    m_sequences = 1;
}

OrgKeywords OrgKeywords::declaredEmpty()
{
    OrgKeywords k;
    k.m_declared = true;
    return k;
}

void OrgKeywords::add(const QByteArray &word, bool done, int sequence)
{
    // A repeated word keeps its first sequence and type, so indexOf() has one answer per word.
    if (word.isEmpty() || indexOf(word) >= 0)
        return;
    m_words.append(word);
    m_done.append(done);
    m_sequence.append(sequence);
}

void OrgKeywords::addFileLine(QByteArrayView value)
{
    QList<QByteArray> words;
    int bar = -1;
    for (const QByteArray &raw : value.toByteArray().simplified().split(' ')) {
        if (raw.isEmpty())
            continue;
        if (raw == "|") {
            // The bar is kept as the number of words before it: `A B | C` gives 2, so C at index 2
            // is done-type. Later bars are ignored.
            if (bar < 0)
                bar = int(words.size());
            continue;
        }
        QByteArray w = raw;
        const qsizetype paren = w.indexOf('(');
        if (paren > 0)
            w.truncate(paren);
        while (!w.isEmpty() && (w.endsWith('!') || w.endsWith('@')))
            w.chop(1);
        if (!w.isEmpty())
            words.append(w);
    }
    // Set before the empty check, so that a line naming no word still makes the set declared.
    m_declared = true;
    if (words.isEmpty())
        return;
    // `A B` gives 1, so B is done-type; a lone word gives 0 and is done-type itself.
    if (bar < 0)
        bar = int(words.size()) - 1;
    const int sequence = m_sequences++;
    for (int i = 0; i < words.size(); ++i)
        add(words[i], i >= bar, sequence);
}

QByteArray OrgKeywords::doneKeywordFor(QByteArrayView word) const
{
    const int at = indexOf(word);
    // An unknown word, or one whose sequence has no done word (`A |`), falls through to the first
    // done word of the whole set.
    if (at >= 0)
        for (int i = 0; i < m_words.size(); ++i)
            if (m_done[i] && m_sequence[i] == m_sequence[at])
                return m_words[i];
    for (int i = 0; i < m_words.size(); ++i)
        if (m_done[i])
            return m_words[i];
    return {};
}

QString OrgKeywords::describe() const
{
    QStringList sequences;
    for (int s = 0; s < std::max(m_sequences, 1); ++s) {
        QStringList todo, done;
        for (int i = 0; i < m_words.size(); ++i)
            if (m_sequence[i] == s)
                (m_done[i] ? done : todo) << QString::fromUtf8(m_words[i]);
        // A sequence whose words were all taken by earlier ones has nothing to list.
        if (!todo.isEmpty() || !done.isEmpty())
            sequences << (todo + QStringList{QStringLiteral("|")} + done).join(u' ');
    }
    return sequences.join(QStringLiteral("; "));
}

int OrgKeywords::indexOf(QByteArrayView word) const
{
    for (int i = 0; i < m_words.size(); ++i)
        if (m_words[i].size() == word.size() && word == m_words[i])
            return i;
    return -1;
}

bool OrgKeywords::isDone(QByteArrayView word) const
{
    const int i = indexOf(word);
    return i >= 0 && m_done[i];
}

QStringList OrgKeywords::todoKeywords() const
{
    QStringList out;
    for (int i = 0; i < m_words.size(); ++i)
        if (!m_done[i])
            out << QString::fromUtf8(m_words[i]);
    return out;
}

QStringList OrgKeywords::doneKeywords() const
{
    QStringList out;
    for (int i = 0; i < m_words.size(); ++i)
        if (m_done[i])
            out << QString::fromUtf8(m_words[i]);
    return out;
}
