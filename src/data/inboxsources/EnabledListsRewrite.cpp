/*
 * Replaces the enabled_lists block in a YAML config file and leaves the text around it as it was.
 * apply() reads the file, checks that it survives decoding, hands the text to rewrite() and saves
 * the result in one step. rewrite() finds the block by pattern and builds a new one from
 * itemLine(), which quotes a name when YAML could read it as something else. A failure ends with
 * an outcome and a message before the old file is replaced.
 */
#include "data/inboxsources/EnabledListsRewrite.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Matches the key line and the items directly below it, each indented by exactly twelve spaces.
// The block ends at the first line of another form, such as a comment or a different indent.
// itemLine() must keep this indent, or the next rewrite would not find the items it wrote.
const QRegularExpression &enabledListsBlock()
{
    // halvornd reads the block the same way, CR LF line ends included.
    static const QRegularExpression pattern(QStringLiteral("enabled_lists:\\r?\\n(?:            - [^\\n]+\\n)*"));
    return pattern;
}

// Tells whether a YAML reader could take the bare name for a null, Boolean or number: "No", "1e3"
// and ".5" are such names. Case is ignored for the words.
bool resolvesToOtherThanText(const QString &name)
{
    static const QRegularExpression number(
        QStringLiteral("^[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?$"));
    static const QStringList words{QStringLiteral("~"),   QStringLiteral("null"), QStringLiteral("true"),
                                   QStringLiteral("false"), QStringLiteral("yes"), QStringLiteral("no"),
                                   QStringLiteral("on"),  QStringLiteral("off"),  QStringLiteral("y"),
                                   QStringLiteral("n")};
    return words.contains(name.toLower()) || number.match(name).hasMatch();
}

} // namespace

bool EnabledListsRewrite::canBePlain(const QString &name)
{
    // YAML drops spaces around a plain value, so such names need quotes. The empty test also has
    // to come before front() below.
    if (name.isEmpty() || name.trimmed() != name || resolvesToOtherThanText(name))
        return false;
    // Characters that start another kind of YAML node, and a leading digit,
    // "+" or "." (numbers in other notations, .inf, .nan) are quoted.
    static const QString indicators = QStringLiteral("-?:,[]{}#&*!|>'\"%@`+.");
    const QChar first = name.front();
    // This quotes more than strictly needed: "2nd list" is text in YAML but starts with a digit.
    // Extra quotes do not change the value.
    if (indicators.contains(first) || first.isDigit())
        return false;
    // Inside a plain value ": " would start a mapping and " #" a comment. "Work: home" is
    // therefore quoted, while "C#" stays plain.
    if (name.contains(QLatin1String(": ")) || name.contains(QLatin1String(" #")) || name.endsWith(QLatin1Char(':')))
        return false;
    for (const QChar c : name) {
        // Line breaks and other control characters would split or spoil the single item line, so
        // they go to doubleQuoted(), which escapes them.
        if (c == QLatin1Char('\t') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x85) || c == QChar(0xFEFF))
            return false;
    }
    return true;
}

QString EnabledListsRewrite::doubleQuoted(const QString &name)
{
    QString out = QStringLiteral("\"");
    // Working character by character means that an added backslash is not escaped a second time:
    // a"b becomes "a\"b".
    for (const QChar c : name) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.category() == QChar::Other_Control || c == QChar(0x85) || c == QChar(0x2028)
                || c == QChar(0x2029) || c == QChar(0xFEFF))
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString EnabledListsRewrite::itemLine(const QString &name)
{
    return QStringLiteral("            - ") + (canBePlain(name) ? name : doubleQuoted(name)) + QLatin1Char('\n');
}

std::optional<QString> EnabledListsRewrite::rewrite(const QString &text, const QStringList &names)
{
    const QRegularExpressionMatch match = enabledListsBlock().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // With no names the block shrinks to its key line, and the old items are removed.
    QString block = QStringLiteral("enabled_lists:\n");
    for (const QString &name : names)
        block += itemLine(name);
    QString result = text;
    // The match offsets were taken from text; they fit result because it is still an unchanged
    // copy.
    result.replace(match.capturedStart(0), match.capturedLength(0), block);
    return result;
}

EnabledListsRewrite::Outcome EnabledListsRewrite::apply(const QString &configPath, const QStringList &names,
                                                        QString *message)
{
    auto say = [message](const QString &line) {
        if (message)
            *message = line;
    };
    QFile file(configPath);
    if (!file.exists()) {
        say(QStringLiteral("⚠️ Daemon config not found at ") + configPath);
        return Outcome::missingFile;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("⚠️ Failed to update daemon config: ") + file.errorString());
        return Outcome::failed;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const QString text = QString::fromUtf8(bytes);
    // fromUtf8 does not fail on invalid bytes but puts replacement characters in their place, so
    // encoding back and comparing reveals them.
    if (text.toUtf8() != bytes) {
        // Writing the decoded text back would change bytes that are not ours.
        say(QStringLiteral("⚠️ Failed to update daemon config: the file is not valid UTF-8"));
        return Outcome::failed;
    }
    const std::optional<QString> updated = rewrite(text, names);
    if (!updated) {
        say(QStringLiteral("⚠️ Could not find enabled_lists section in config"));
        return Outcome::noBlock;
    }
    // Nothing to change counts as written. The file is not touched, so its modification time stays
    // the same.
    if (*updated == text) {
        say(QStringLiteral("✅ Synced %1 Reminders lists to daemon config").arg(names.size()));
        return Outcome::written;
    }
    // QSaveFile writes to a temporary file, and commit() puts it in place of the config. If a step
    // fails, the old config stays complete and a reader does not meet a half-written one.
    QSaveFile out(configPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(updated->toUtf8()) < 0 || !out.commit()) {
        say(QStringLiteral("⚠️ Failed to update daemon config: ") + out.errorString());
        return Outcome::failed;
    }
    say(QStringLiteral("✅ Synced %1 Reminders lists to daemon config").arg(names.size()));
    return Outcome::written;
}
