#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Theme;

// The process-wide owner of the current colour theme. It restores the user's
// choice from the defaults key "selectedThemeId" when it is created, keeps the
// two available themes (Tokyo Night, then Light), and announces every change
// with the Qt signal currentThemeChanged and the notification "themeDidChange"
// (the theme as the notification's object). Main thread only.
class ThemeManager : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *selectedThemeIdKey = "selectedThemeId";
    static constexpr const char *defaultThemeId = "tokyo-night";
    static constexpr const char *themeDidChangeNotification = "themeDidChange";

    // The application's manager. Its theme is also the application's style
    // and palette (ThemeStyle::applyToApplication), now and after each change.
    static ThemeManager &shared();
    // The application's manager when it has been made, else nullptr; asking
    // does not make it.
    static ThemeManager *sharedIfMade();

    // A manager of its own, reading the standard defaults; shared() is the one
    // the application uses.
    explicit ThemeManager(QObject *parent = nullptr);

    Theme *currentTheme() const;
    const QList<Theme *> &availableThemes() const;

    // Makes the theme current, stores its id and announces the change; also
    // when it is already current. The theme must outlive its use here; the
    // available themes do.
    void setTheme(Theme *theme);
    // The available theme with this id made current; false when there is none.
    bool setThemeById(const QString &id);
    // The available theme whose id equals the text exactly, or nullptr.
    Theme *theme(const QString &id) const;

Q_SIGNALS:
    void currentThemeChanged(Theme *theme);

private:
    QList<Theme *> m_availableThemes;
    Theme *m_currentTheme = nullptr;
};
