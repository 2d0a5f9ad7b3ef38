/*
 * Turns the stored language choice into a language code and an active string table, then tracks
 * later changes of that choice. applyAtLaunch() reads the choice from Defaults, resolves it with
 * effectiveCode() and installs a loaded or an empty table, which activeTable() then hands out. The
 * object side keeps the language it found when constructed and compares each new choice with it;
 * the active table stays as it is.
 */
#include "base/LanguageManager.h"

#include "platform/Defaults.h"
#include "base/Logger.h"

namespace {
StringTable &tableInUse()
{
    static StringTable table;
    return table;
}

std::optional<QString> &launchChoice()
{
    static std::optional<QString> choice;
    return choice;
}
} // namespace

QList<LanguageManager::Language> LanguageManager::allCases()
{
    return {Language::System, Language::English, Language::Danish};
}

QString LanguageManager::rawValue(Language language)
{
    switch (language) {
    case Language::System: return QStringLiteral("system");
    case Language::English: return QStringLiteral("en");
    case Language::Danish: return QStringLiteral("da");
    }
    return {};
}

std::optional<LanguageManager::Language> LanguageManager::languageFromRawValue(const QString &rawValue)
{
    for (Language language : allCases()) {
        if (LanguageManager::rawValue(language) == rawValue)
            return language;
    }
    return std::nullopt;
}

QString LanguageManager::effectiveCode(const std::optional<QString> &storedChoice,
                                       const QLocale &system)
{
    const QString choice = storedChoice.value_or(QString());
    // An explicit choice wins over the system's languages: "da" gives "da", any other text such as
    // "fr" gives "en".
    if (!choice.isEmpty() && choice != QLatin1String("system"))
        return choice == QLatin1String("da") ? QStringLiteral("da") : QStringLiteral("en");
    const QStringList preferred = system.uiLanguages();
    // Only the system's first preference counts: "da-DK" before "en-US" gives "da", the reverse
    // order gives "en".
    if (!preferred.isEmpty() && preferred.first().startsWith(QLatin1String("da")))
        return QStringLiteral("da");
    return QStringLiteral("en");
}

std::optional<QString> LanguageManager::choiceAtLaunch()
{
    return launchChoice();
}

QString LanguageManager::applyAtLaunch()
{
    const std::optional<QString> stored = Defaults::standard().string(languageKey);
    launchChoice() = stored.value_or(QStringLiteral("en"));
    const QString code = effectiveCode(stored);
    if (code == QLatin1String("en")) {
        setActiveTable(StringTable());
        return code;
    }
    QString error;
    std::optional<StringTable> table = StringTable::forLanguage(code, &error);
    if (!table) {
        Logger::log(QStringLiteral("String table for ") + code + QStringLiteral(" unavailable (")
                        + error + QStringLiteral("), using English"),
                    LogLevel::Warning, LogCategory::App);
        // A table that fails to load ends in English, and the code returned is "en" so that it
        // matches the empty table.
        setActiveTable(StringTable());
        return QStringLiteral("en");
    }
    setActiveTable(std::move(*table));
    return code;
}

const StringTable &LanguageManager::activeTable()
{
    return tableInUse();
}

void LanguageManager::setActiveTable(StringTable table)
{
    tableInUse() = std::move(table);
}

LanguageManager &LanguageManager::shared()
{
    // Never deleted, so no destructor runs for it at exit.
    static LanguageManager *instance = new LanguageManager;
    return *instance;
}

LanguageManager::LanguageManager(QObject *parent)
    : QObject(parent)
{
    const std::optional<QString> stored = Defaults::standard().string(languageKey);
    // A missing and an unknown stored value both end as System.
    m_launchLanguage = languageFromRawValue(stored.value_or(QString())).value_or(Language::System);
    m_currentLanguage = m_launchLanguage;
}

void LanguageManager::setCurrentLanguage(Language language)
{
    if (language == m_currentLanguage)
        return;
    m_currentLanguage = language;
    Defaults &defaults = Defaults::standard();
    defaults.setValue(languageKey, rawValue(language));
    defaults.sync();
    Q_EMIT currentLanguageChanged(language);
    // Compared with the launch language, not the previous one. Launched in Danish: picking English
    // sends true, System after that sends nothing more, and Danish again sends false.
    const bool required = language != m_launchLanguage;
    if (required != m_restartRequired) {
        m_restartRequired = required;
        Q_EMIT restartRequiredChanged(required);
    }
}

#include "moc_LanguageManager.cpp"
