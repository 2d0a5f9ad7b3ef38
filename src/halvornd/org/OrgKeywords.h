#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

// The set of TODO keywords a document is parsed with: the configured ones
// plus the ones a file adds with `#+TODO:`, `#+SEQ_TODO:` or `#+TYP_TODO:`.
class OrgKeywords
{
public:
    // TODO NEXT WAITING SOMEDAY PROJECT CALL EMAIL | DONE CANCELLED
    static OrgKeywords defaults();
    OrgKeywords() = default;
    OrgKeywords(const QStringList &todo, const QStringList &done);

    // Adds the words of one `#+TODO:`-style value (`A B | C`, `(x)` shortcuts
    // and `!`/`@` log markers stripped; without `|` the last word is done-type).
    void addFileLine(QByteArrayView value);

    bool contains(QByteArrayView word) const { return indexOf(word) >= 0; }
    bool isDone(QByteArrayView word) const;
    // Index into all() or -1.
    int indexOf(QByteArrayView word) const;

    const QList<QByteArray> &all() const { return m_words; }
    QStringList todoKeywords() const;
    QStringList doneKeywords() const;

private:
    void add(const QByteArray &word, bool done);

    QList<QByteArray> m_words;
    QList<bool> m_done;
};
