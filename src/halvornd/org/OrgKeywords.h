#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

// The set of TODO keywords a document is parsed with, as org reads them: the
// configured ones for a file that declares none, else the ones the file
// declares with `#+TODO:`, `#+SEQ_TODO:` or `#+TYP_TODO:` lines (its own and
// those of its setup file), which replace the configured ones. Each such
// line is a sequence of its own.
class OrgKeywords
{
public:
    // TODO NEXT WAITING SOMEDAY PROJECT CALL EMAIL | DONE CANCELLED
    static OrgKeywords defaults();
    OrgKeywords() = default;
    OrgKeywords(const QStringList &todo, const QStringList &done);

    // Adds the words of one `#+TODO:`-style value as a new sequence (`A B |
    // C`, `(x)` shortcuts and `!`/`@` log markers stripped; without `|` the
    // last word is done-type). The set counts as declared by a file from then on.
    void addFileLine(QByteArrayView value);
    // Whether the words come from a file's own lines rather than the configuration.
    bool isDeclared() const { return m_declared; }
    // An empty set that counts as declared (a file whose lines name no word).
    static OrgKeywords declaredEmpty();

    // The done keyword that completes an entry in state `word`: the first
    // done-type word of its sequence, else the first done-type word of all;
    // empty when there is none.
    QByteArray doneKeywordFor(QByteArrayView word) const;
    // The words as a `#+TODO:` line would list them (`A B | C D`, sequences
    // joined by "; "), for messages.
    QString describe() const;

    bool contains(QByteArrayView word) const { return indexOf(word) >= 0; }
    bool isDone(QByteArrayView word) const;
    // Index into all() or -1.
    int indexOf(QByteArrayView word) const;

    const QList<QByteArray> &all() const { return m_words; }
    // The same words in the same sequences, declared alike: a document
    // parsed with either reads the same.
    bool operator==(const OrgKeywords &other) const = default;
    QStringList todoKeywords() const;
    QStringList doneKeywords() const;

private:
    void add(const QByteArray &word, bool done, int sequence);

    QList<QByteArray> m_words;
    QList<bool> m_done;
    QList<int> m_sequence;
    int m_sequences = 0;
    bool m_declared = false;
};
