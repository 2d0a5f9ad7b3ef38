/*
 * Divides the work on one scalar: yaml-cpp handles quoting and escapes, while resolvePlain and
 * flagWord decide from the text what a plain word means. isPlainString needs both sides to agree
 * before a text may go without quotes.
 */
#include "halvornd/config/YamlScalar.h"

#include <QRegularExpression>

#include <yaml-cpp/yaml.h>

QString YamlScalar::doubleQuoted(const QString &text)
{
    YAML::Emitter emitter;
    emitter << YAML::DoubleQuoted << text.toStdString();
    return QString::fromStdString(emitter.c_str());
}

std::optional<QString> YamlScalar::parseQuoted(const QString &text)
{
    try {
        const YAML::Node node = YAML::Load(text.toStdString());
        // yaml-cpp tags a quoted scalar "!" and a plain one "?", which tells `"a"` from `a`.
        if (node.IsScalar() && node.Tag() == "!")
            return QString::fromStdString(node.Scalar());
    } catch (const YAML::Exception &) {
    }
    return std::nullopt;
}

bool YamlScalar::isPlainString(const QString &text)
{
    YAML::Emitter emitter;
    // The emitter adds quotes by itself where plain text would not do, so output that differs from
    // the input means it cannot be plain.
    emitter << text.toStdString();
    if (QString::fromStdString(emitter.c_str()) != text)
        return false;
    // resolvePlain takes `yes` as a string, but YAML 1.1 readers take it as a boolean, so flag
    // words are ruled out separately.
    return resolvePlain(text).isString() && !flagWord(text);
}

std::optional<bool> YamlScalar::flagWord(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == u"true" || word == u"yes" || word == u"on" || word == u"y")
        return true;
    if (word == u"false" || word == u"no" || word == u"off" || word == u"n")
        return false;
    return std::nullopt;
}

QJsonValue YamlScalar::resolvePlain(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[-+]?[0-9]+$"));
    static const QRegularExpression number(
        QStringLiteral("^[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?$"));
    if (text.isEmpty() || text == u"~" || text == u"null" || text == u"Null" || text == u"NULL")
        return QJsonValue(QJsonValue::Null);
    if (text == u"true" || text == u"True" || text == u"TRUE")
        return true;
    if (text == u"false" || text == u"False" || text == u"FALSE")
        return false;
    // Tried before the float pattern to keep all 64 bits. Digits beyond that range, such as
    // 9223372036854775808, fall through and become a double. The base is ten, so `010` reads as
    // 10.
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (ok)
            return value;
    }
    if (number.match(text).hasMatch()) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // An overflowing number such as `1e999` fails the conversion and stays text.
        if (ok)
            return value;
    }
    const QString lower = text.toLower();
    if (lower == u".inf" || lower == u"-.inf" || lower == u"+.inf" || lower == u".nan")
        return text; // JSON has no infinities; kept as text
    return text;
}
