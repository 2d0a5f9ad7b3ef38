#pragma once

#include "base/StringTable.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <optional>

// The interface language: the user's stored choice, and the string table in
// use. The language is chosen once per launch, before any window exists; a
// changed choice takes effect at the next launch (restartRequired says so).
class LanguageManager : public QObject
{
    Q_OBJECT
public:
    enum class Language { System, English, Danish };

    // The user-defaults key of the choice.
    static inline const QString languageKey = QStringLiteral("app.language");

    static QList<Language> allCases();
    static QString rawValue(Language language);
    static std::optional<Language> languageFromRawValue(const QString &rawValue);

    // The language code used for a stored choice: "da" for Danish, "en" for
    // anything else; "system" or no choice follows the system's languages.
    static QString effectiveCode(const std::optional<QString> &storedChoice,
                                 const QLocale &system = QLocale::system());

    // Reads the stored choice and activates that language's table for this
    // launch (English needs none). Returns the code in use.
    static QString applyAtLaunch();
    // The stored choice applyAtLaunch read ("en" when there was none), or
    // none when this process never applied one.
    static std::optional<QString> choiceAtLaunch();
    // The table consulted by every lookup; empty for English.
    static const StringTable &activeTable();
    static void setActiveTable(StringTable table);

    static LanguageManager &shared();

    explicit LanguageManager(QObject *parent = nullptr);

    Language currentLanguage() const { return m_currentLanguage; }
    bool restartRequired() const { return m_restartRequired; }
    // Stores the choice; the new language is used from the next launch on.
    void setCurrentLanguage(Language language);

Q_SIGNALS:
    void currentLanguageChanged(LanguageManager::Language language);
    void restartRequiredChanged(bool required);

private:
    Language m_launchLanguage = Language::System;
    Language m_currentLanguage = Language::System;
    bool m_restartRequired = false;
};
