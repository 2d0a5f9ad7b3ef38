#include "halvornd/org/OrgKeywords.h"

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
        add(w.trimmed().toUtf8(), false);
    for (const QString &w : done)
        add(w.trimmed().toUtf8(), true);
}

void OrgKeywords::add(const QByteArray &word, bool done)
{
    if (word.isEmpty() || indexOf(word) >= 0)
        return;
    m_words.append(word);
    m_done.append(done);
}

void OrgKeywords::addFileLine(QByteArrayView value)
{
    QList<QByteArray> words;
    int bar = -1;
    for (const QByteArray &raw : value.toByteArray().simplified().split(' ')) {
        if (raw.isEmpty())
            continue;
        if (raw == "|") {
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
    if (words.isEmpty())
        return;
    if (bar < 0)
        bar = int(words.size()) - 1;
    for (int i = 0; i < words.size(); ++i)
        add(words[i], i >= bar);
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
