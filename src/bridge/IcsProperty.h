#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One parameter of an iCalendar content line: its name (upper case) and its
// values, surrounding quotes removed.
struct IcsParameter
{
    QByteArray name;
    QList<QByteArray> values;
};

// One unfolded iCalendar content line: NAME;PARAM=VALUE:value. The value is
// kept as written (escapes included); the helpers below read and write text.
struct IcsProperty
{
    QByteArray name;
    QList<IcsParameter> params;
    QByteArray value;

    // Reads a content line; false when it is not of the form above.
    static bool parse(const QByteArray &line, IcsProperty *out);

    // The first value of a parameter, or an empty text.
    QByteArray param(const QByteArray &name) const;
    bool hasParam(const QByteArray &name) const;

    // The content line with the same name and parameters (quoted where a
    // value holds ':', ';' or ',') and another value, unfolded.
    QByteArray lineWithValue(const QByteArray &value) const;

    // The value as text (RFC 5545 TEXT: \n, \, \; and \\ unescaped).
    QString text() const;

    // TEXT escaping; control characters other than tab and line breaks are left out.
    static QByteArray escapeText(const QString &text);
    // A title on one line: line breaks, tabs and other control characters
    // become one blank, runs of blanks are collapsed, the ends trimmed.
    static QString oneLineText(const QString &text);
    // Splits a logical line into lines of at most 75 octets, never inside a
    // UTF-8 sequence, each continuation starting with a space.
    static QByteArray fold(const QByteArray &line, const QByteArray &lineEnding);
};
