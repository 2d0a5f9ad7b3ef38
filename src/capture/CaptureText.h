#pragma once

#include <QString>

// The title rules every capture form shares. A title is sent as typed, blanks
// included, but one capture is one heading: line breaks are folded into
// single spaces. A form may save while the folded title holds something
// besides spaces and tabs.
class CaptureText
{
public:
    static QString foldedTitle(const QString &title);
    static bool hasTitle(const QString &title);
    // Spaces and tabs (not line breaks) removed from both ends.
    static QString trimmedBlanks(const QString &text);
};
