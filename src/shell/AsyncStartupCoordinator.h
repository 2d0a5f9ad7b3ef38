#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The first steps of start-up after launching: reads the stored start-up
// preferences off the main thread, applies the preferred language override,
// and checks access to the GTD folder; then continues on the main thread.
class AsyncStartupCoordinator : public QObject
{
    Q_OBJECT
public:
    struct StartupPreferences
    {
        std::optional<QString> language;
        QString gtdDirectory = QStringLiteral("~/Documents/GTD");
        QString preferredEditor = QStringLiteral("nvim");
        QString preferredTerminal = QStringLiteral("ghostty");
        std::optional<QString> gtdBookmark;
        bool setupComplete = false;
        bool onboardingComplete = false;
    };

    explicit AsyncStartupCoordinator(QObject *parent = nullptr);

    bool isInitialized() const { return m_isInitialized; }
    std::optional<StartupPreferences> preferences() const { return m_preferences; }

    static StartupPreferences readPreferences();
    // "system", empty or none removes the override, so the system's language
    // applies again; any other code becomes the only entry of the override.
    static void applyLanguage(const std::optional<QString> &code);
    // True when a folder is stored and readable (the Linux form of a bookmark).
    static bool restoreGTDAccess(const std::optional<QString> &folder);

    // Runs the three steps and calls `done` on the main thread afterwards
    // (not when this object was destroyed first).
    void run(std::function<void()> done);

private:
    bool m_isInitialized = false;
    std::optional<StartupPreferences> m_preferences;
};
