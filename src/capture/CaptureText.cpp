/*
 * Folds line breaks in titles, trims blanks and tells whether a title has content.
 */
#include "capture/CaptureText.h"

QString CaptureText::foldedTitle(const QString &title)
{
    QString folded;
    folded.reserve(title.size());
    for (int i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x2028) || c == QChar(0x2029)) {
            // "\r\n" is one break.
            if (c == QLatin1Char('\r') && i + 1 < title.size() && title.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // Each break gives its own space, so "a\r\nb" becomes "a b" but "a\n\nb" gets two
            // spaces.
            folded.append(QLatin1Char(' '));
        } else {
            folded.append(c);
        }
    }
    return folded;
}

QString CaptureText::trimmedBlanks(const QString &text)
{
    int start = 0;
    int end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool CaptureText::hasTitle(const QString &title)
{
    // Folding comes first because trimming leaves line breaks alone; a title of one "\n" would
    // otherwise count as filled.
    return !trimmedBlanks(foldedTitle(title)).isEmpty();
}
