#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// A text split into user-perceived characters (extended grapheme clusters),
// for the fuzzy matcher. Characters compare equal when they are canonically
// equivalent. Texts made only of code units below U+0300 (ASCII, Latin-1 and
// the Latin extensions, so most titles) skip the segmentation: each of their
// code units is one character, apart from a CR LF pair.
class MatchText
{
public:
    explicit MatchText(QString text);

    int size() const { return int(m_starts.size()) - 1; }
    QStringView at(int index) const
    {
        return QStringView(m_text).mid(m_starts[size_t(index)], m_starts[size_t(index) + 1] - m_starts[size_t(index)]);
    }

    // The number of characters of a text, without keeping them.
    static int characterCount(const QString &text);

    static bool equal(QStringView a, QStringView b);
    // The first scalar is white space, a line break or punctuation.
    static bool isBoundary(QStringView character);
    static bool isUpperCase(QStringView character);
    static bool isLowerCase(QStringView character);
    static bool isBoundary(QChar character) { return isBoundary(QStringView(&character, 1)); }
    static bool isUpperCase(QChar character) { return isUpperCase(QStringView(&character, 1)); }
    static bool isLowerCase(QChar character) { return isLowerCase(QStringView(&character, 1)); }

private:
    QString m_text;
    // The offset of each character, then the text's length.
    std::vector<int> m_starts;
};
