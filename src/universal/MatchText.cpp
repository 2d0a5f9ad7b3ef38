/*
 * Splits a text into grapheme clusters and answers questions about single characters for matching.
 * The constructor fills m_starts with one offset per character plus a closing one, and size and at
 * read only that list. Plain texts get their offsets by counting, others from QTextBoundaryFinder.
 * The static tests depend on no instance and take a view of one character.
 */
#include "universal/MatchText.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace {

// Each code unit below U+0300 is a character of its own: combining marks,
// joiners and the other extending characters all lie above it. Only a CR LF
// pair joins.
bool segmentsByCodeUnit(const QString &text)
{
    const QChar *data = text.constData();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = data[i].unicode();
        if (unit >= 0x0300)
            return false;
        if (unit == u'\r' && i + 1 < length && data[i + 1].unicode() == u'\n')
            return false;
    }
    return true;
}

// The first scalar of a character; `single` tells whether it is the only one.
char32_t firstScalar(QStringView character, bool *single)
{
    if (character.isEmpty()) {
        *single = false;
        return 0;
    }
    const QChar first = character.front();
    // A surrogate pair is one scalar, so single is true at exactly two units and false when a
    // combining mark follows the pair.
    if (first.isHighSurrogate() && character.size() >= 2 && character[1].isLowSurrogate()) {
        *single = character.size() == 2;
        return QChar::surrogateToUcs4(first, character[1]);
    }
    *single = character.size() == 1;
    return first.unicode();
}

bool hasProperty(char32_t scalar, UProperty property)
{
    return u_hasBinaryProperty(UChar32(scalar), property);
}

} // namespace

MatchText::MatchText(QString text)
    : m_text(std::move(text))
{
    const int length = int(m_text.size());
    if (segmentsByCodeUnit(m_text)) {
        // One entry more than there are characters: "abc" gives 0, 1, 2, 3, and an empty text
        // gives just 0, hence size 0.
        m_starts.resize(size_t(length) + 1);
        for (int i = 0; i <= length; ++i)
            m_starts[size_t(i)] = i;
        return;
    }
    m_starts.reserve(size_t(length) + 1);
    m_starts.push_back(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    for (qsizetype next = finder.toNextBoundary(); next != -1 && next <= length; next = finder.toNextBoundary()) {
        // Offsets must strictly grow, or a character would be empty. The letter e, U+0301 and x
        // give 0, 2, 3: two characters.
        if (next > m_starts.back())
            m_starts.push_back(int(next));
    }
    // The last character ends at the entry after its own, so the list has to close with the
    // length.
    if (m_starts.back() != length)
        m_starts.push_back(length);
}

int MatchText::characterCount(const QString &text)
{
    return segmentsByCodeUnit(text) ? int(text.size()) : MatchText(text).size();
}

bool MatchText::equal(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Two different characters of one code unit below U+0300 are never
    // canonically equivalent (none of them has a singleton decomposition).
    if (a.size() == 1 && b.size() == 1 && a.front().unicode() < 0x0300 && b.front().unicode() < 0x0300)
        return false;
    // Composing both sides makes U+00E9 equal to e followed by U+0301, though their lengths
    // differ.
    return a.toString().normalized(QString::NormalizationForm_C) == b.toString().normalized(QString::NormalizationForm_C);
}

bool MatchText::isBoundary(QStringView character)
{
    if (character.isEmpty())
        return false;
    bool single = false;
    const char32_t scalar = firstScalar(character, &single);
    // These are control characters by category, so the switch below would not find them.
    if ((scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85)
        return true;
    switch (QChar::category(scalar)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

bool MatchText::isUpperCase(QStringView character)
{
    if (character.size() == 1 && character.front().unicode() < 0x80)
        return character.front().unicode() >= u'A' && character.front().unicode() <= u'Z';
    bool single = false;
    const char32_t scalar = firstScalar(character, &single);
    if (single && hasProperty(scalar, UCHAR_UPPERCASE))
        return true;
    const QString text = character.toString();
    if (text.toUpper() != text)
        return false;
    // An e with U+0301 in upper case is two scalars, but toLower changes it, so it counts. A
    // Chinese character is changed by neither mapping and is not cased, so it is neither upper nor
    // lower case.
    return (single && hasProperty(scalar, UCHAR_CASED)) || text.toLower() != text;
}

bool MatchText::isLowerCase(QStringView character)
{
    if (character.size() == 1 && character.front().unicode() < 0x80)
        return character.front().unicode() >= u'a' && character.front().unicode() <= u'z';
    bool single = false;
    const char32_t scalar = firstScalar(character, &single);
    if (single && hasProperty(scalar, UCHAR_LOWERCASE))
        return true;
    const QString text = character.toString();
    if (text.toLower() != text)
        return false;
    // The same test mirrored: a character that toLower leaves alone must be cased, or change under
    // toUpper.
    return (single && hasProperty(scalar, UCHAR_CASED)) || text.toUpper() != text;
}
