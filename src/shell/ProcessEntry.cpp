/*
 * Turns the stored language choice into the override list and records what happened.
 * applyLanguageOverride reads both keys, writes or removes the override, then reads the list back
 * through overrideList, so the BEFORE and AFTER lines show what the store holds rather than what
 * was intended. The finished text is appended to the log and returned.
 */
#include "shell/ProcessEntry.h"

#include "platform/Defaults.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {
const QString languageKey = QStringLiteral("app.language");
const QString overrideKey = QStringLiteral("AppleLanguages");

QStringList overrideList()
{
    return Defaults::standard().stringList(overrideKey).value_or(QStringList());
}
} // namespace

QString ProcessEntry::debugLogPath()
{
    return QDir::homePath() + QStringLiteral("/.tarsel-lang-debug.log");
}

QString ProcessEntry::printed(const QStringList &list)
{
    // Quotes inside an entry are not escaped, so the result is for reading, not parsing.
    QStringList quoted;
    for (const QString &entry : list)
        quoted.append(QLatin1Char('"') + entry + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString ProcessEntry::applyLanguageOverride()
{
    Defaults &defaults = Defaults::standard();
    const QString timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const std::optional<QString> language = defaults.string(languageKey);
    QStringList lines{QStringLiteral("=== ") + timestamp + QStringLiteral(" ==="),
                      QStringLiteral("app.language BEFORE: ") + language.value_or(QStringLiteral("nil")),
                      QStringLiteral("AppleLanguages BEFORE: ") + printed(overrideList())};
    // Absent, empty and "system" all count as no choice; "de" is stored as the list ["de"].
    if (language && !language->isEmpty() && *language != QLatin1String("system")) {
        defaults.setValue(overrideKey, QStringList{*language});
        defaults.sync();
        lines.append(QStringLiteral("SET AppleLanguages to: [") + *language + QLatin1Char(']'));
    } else {
        // No override: an earlier one is removed so the system's choice applies.
        if (defaults.contains(overrideKey)) {
            defaults.remove(overrideKey);
            defaults.sync();
        }
        lines.append(QStringLiteral("Did NOT set AppleLanguages (lang was nil/empty/system)"));
    }
    lines.append(QStringLiteral("AppleLanguages AFTER: ") + printed(overrideList()));
    lines.append(QStringLiteral("Process ID: ") + QString::number(::getpid()));
    const QString block = lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");

    // A log that can't be opened is skipped, and the caller still gets the text.
    QFile log(debugLogPath());
    if (RegularFile::openToAppend(log))
        log.write(block.toUtf8());
    return block;
}
