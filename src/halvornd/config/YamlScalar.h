#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Single YAML scalars: quoting through yaml-cpp's emitter, reading quoted
// scalars through its parser, and the core schema's reading of plain ones.
class YamlScalar
{
public:
    // "text" with every character that needs it escaped.
    static QString doubleQuoted(const QString &text);

    // The value of one complete quoted scalar ('…' or "…"); nothing when the
    // text is not exactly one quoted scalar.
    static std::optional<QString> parseQuoted(const QString &text);

    // True when yaml-cpp would write `text` plain and a parser would read it
    // back as that same string (not a number, boolean or null).
    static bool isPlainString(const QString &text);

    // A plain scalar read by the core schema: null, boolean, integer, float
    // or string.
    static QJsonValue resolvePlain(const QString &text);

    // Boolean words of YAML 1.1 and 1.2 (true/false, yes/no, on/off), any case.
    static std::optional<bool> flagWord(const QString &text);
};
